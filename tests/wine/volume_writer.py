"""An installer split into volumes, written from docs/archive-format.md alone: the host program,
an archive header of version 1 (no engine carried: the setup program then runs the engine beside
it), the ScriptImage as a stored item, the disk-prompt set, the data items of a raw archive, and
the logical stream cut into volume files with the first volume's trailer. Independent of vaskc's
writer, so that the engine and the setup program are checked against the format as documented."""
import os
import struct
import zlib

HEADER_SIZE = 80


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def volume_name(installer_name, n):
    """Volume n's file name: the installer's name with its last three characters replaced."""
    return installer_name[:-3] + ("EXE" if n == 1 else "W%02d" % n)


def write_split_installer(path, host_program, script_image, data_items, volume_size, first_offset,
                          prompt_set=b""):
    """Writes volume 1 at `path` and volumes 2 and up beside it; returns their paths in order.
    `data_items` are the bytes from DataBase on (a raw archive without support items);
    `script_image` must carry the same volume size and first-volume offset in its header."""
    script_item = b"\x00" + script_image                      # method 0: stored
    prompt_item = (b"\x00" + prompt_set) if prompt_set else b""
    fields = struct.pack("<8sHHIII", b"VaskArch", 1, HEADER_SIZE, 0, 0, 0)
    fields += struct.pack("<8I", *([0] * 8))                 # no support items
    fields += struct.pack("<II", len(prompt_item), len(prompt_set))
    fields += struct.pack("<III", len(script_image), len(script_item), crc32(script_image))
    header = fields + struct.pack("<I", crc32(fields))
    assert len(header) == HEADER_SIZE
    archive_offset = len(host_program)
    stream = host_program + header + script_item + prompt_item + data_items

    first_end = volume_size - first_offset                   # volume 1 holds [0, V - F)
    if first_end < archive_offset + HEADER_SIZE + len(script_item) + len(prompt_item):
        raise ValueError("volume 1 cannot hold everything up to DataBase")
    directory, name = os.path.split(path)
    paths = []
    n, start = 1, 0
    while start < len(stream) or n == 1:
        end = first_end if n == 1 else n * volume_size - first_offset
        piece = stream[start:end]
        if n == 1:
            piece += struct.pack("<II8s", archive_offset, len(piece) - archive_offset, b"VaskTail")
        target = path if n == 1 else os.path.join(directory, volume_name(name, n))
        with open(target, "wb") as f:
            f.write(piece)
        paths.append(target)
        n, start = n + 1, end
    return paths
