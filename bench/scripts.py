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


def _nsis_one_section(outfile, install_dir, file_line):
    return nsis_header(outfile, install_dir) + "\n".join([
        "Section",
        '  SetOutPath "$INSTDIR"',
        "  " + file_line,
        "SectionEnd",
        "",
    ])


def nsis_tiny(outfile, tiny_file, install_dir):
    return _nsis_one_section(outfile, install_dir, 'File "%s"' % _nsis_path(tiny_file))


def nsis_payload(outfile, payload_dir, install_dir):
    return _nsis_one_section(outfile, install_dir, 'File /r "%s/*"' % _nsis_path(payload_dir))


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
