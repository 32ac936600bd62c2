"""The engine's dialog and control numbers, read from engine/resources/resource_ids.h so that the
tests and the engine can never disagree: `from resource_ids import IDD_MESSAGE_BOX, IDC_BOX_TEXT`."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "resources",
                       "resource_ids.h")


def _read(path):
    ids = {}
    with open(path, encoding="ascii") as f:
        for line in f:
            m = re.match(r"#define\s+(ID[A-Z]_\w+)\s+(\d+)\s*$", line)
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


globals().update(_read(_HEADER))
