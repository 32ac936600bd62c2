"""The installer scripts the benches generate, for makensis and for vaskc."""

import os


def _nsis_path(p):
    # makensis on Linux takes host paths; quotes inside a path are not expected here.
    return os.path.abspath(p)


def nsis_header(outfile, install_dir):
    return "\n".join([
        'Name "Vask bench"',
        'OutFile "%s"' % _nsis_path(outfile),
        'InstallDir "%s"' % install_dir,
        "RequestExecutionLevel user",
        # zlib, not solid: every file its own deflate stream, like the Vask archive.
        "SetCompressor zlib",
        "",
    ])


def _nsis_one_section(outfile, install_dir, *lines):
    return nsis_header(outfile, install_dir) + "\n".join(
        ["Section"] + ["  " + line for line in lines] + ["SectionEnd", ""])


def nsis_tiny(outfile, tiny_file, install_dir):
    return _nsis_one_section(outfile, install_dir, 'SetOutPath "$INSTDIR"', 'File "%s"' % _nsis_path(tiny_file))


def nsis_payload(outfile, payload_dir, install_dir):
    return _nsis_one_section(outfile, install_dir, 'SetOutPath "$INSTDIR"',
                             'File /r "%s/*"' % _nsis_path(payload_dir))


def nsis_large(outfile, large_file, install_dir):
    return _nsis_one_section(outfile, install_dir, 'SetOutPath "$INSTDIR"', 'File "%s"' % _nsis_path(large_file))


# The interpreter bench: an empty section, a counting loop and a run of no-operations.
def nsis_empty(outfile, install_dir):
    return _nsis_one_section(outfile, install_dir)


def nsis_loop(outfile, install_dir, iterations):
    return _nsis_one_section(outfile, install_dir,
                             "StrCpy $0 0",
                             "loop:",
                             "IntOp $0 $0 + 1",
                             "IntCmp $0 %d done loop done" % iterations,
                             "done:")


def nsis_nops(outfile, install_dir, count):
    return _nsis_one_section(outfile, install_dir, *(["Nop"] * count))


def _vask_string(s):
    # Single quotes are raw in the script language: no escapes, no substitution.
    if "'" in s:
        raise ValueError("path with a single quote: %s" % s)
    return "'%s'" % s


def vask_empty():
    """A script whose only instruction is Exit Installation."""
    return "\n".join([
        "# start-up bench: nothing to do",
        "exit",
        "",
    ])


def vask_payload(payload_dir, install_dir):
    """A script that installs the whole payload directory with the directory short form."""
    return "\n".join([
        "# build bench: the whole payload directory",
        "install-dir %s to %s" % (_vask_string(os.path.abspath(payload_dir)), _vask_string(install_dir)),
        "exit",
        "",
    ])


def vask_large(large_file, install_dir):
    """A script that installs one large file (the memory bench)."""
    return "\n".join([
        "# memory bench: one large file",
        "install %s to %s" % (_vask_string(os.path.abspath(large_file)),
                              _vask_string(install_dir + "\\" + os.path.basename(large_file))),
        "exit",
        "",
    ])


def vask_loop(iterations):
    """A While loop of `iterations` passes whose body adds one to N with f16."""
    return "\n".join([
        "# interpreter bench: %d passes of a loop" % iterations,
        'set N = "0"',
        'while N < "%d"' % iterations,
        '  call f16 "5" "N" ""',
        "end",
        "exit",
        "",
    ])


def vask_inert(count):
    """`count` Inert instructions: the per-instruction tail and nothing else."""
    return "# interpreter bench: the per-instruction tail\n" + "inert\n" * count + "exit\n"
