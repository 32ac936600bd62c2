#!/usr/bin/env python3
"""Writes the seed corpus: small ScriptImages with one, two and no languages."""
import pathlib, struct, sys

def s(t=''):
    return t.encode('latin1') + b'\0'

def header(langs):
    b = bytes([0xA5]) + struct.pack('<IIiI', 0, 100, 0, 0)
    b += s() + s('pkg') + s('log') + s('Arial') + bytes([8, 0]) + struct.pack('<Ib', 0, langs)
    b += s() * 7
    if langs <= 1:
        b += s('English')
    else:
        b += s('T') + s('P') + b''.join(s('L%d' % i) + s('C%d' % i) for i in range(langs))
    return b + (s('W') + s() * 45) * max(langs, 1)

out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / 'corpus-script')
out.mkdir(parents=True, exist_ok=True)
message = bytes([3, 0]) + s('t') + s('x')
seeds = {
    'exit-one-language': header(1) + bytes([24]),
    'skips-and-inert': header(1) + bytes([27, 27, 2, 0]) + s() * 5 + bytes([13]),
    'two-languages': header(2) + message + s('t2') + s('x2') + bytes([6]) + bytes(30) + bytes([24]),
    'no-languages': header(0) + bytes([3, 0, 12, 0]) + s('V') + s('1') + bytes([8, 0]),
    'install-file': header(1) + bytes([0]) + bytes(42) + s('a') + s('b') + s('c'),
}
for name, data in seeds.items():
    (out / name).write_bytes(data)
