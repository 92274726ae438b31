#!/usr/bin/env python3
"""Writes the fixture streams of the golden page tests (*.prn beside this
file). Each stream says in its first line of text what it shows. Run it only
to change a fixture; then run regenerate.sh and check the new images."""
import os

ESC = b'\x1b'
HERE = os.path.dirname(os.path.abspath(__file__))


def gfx(cmd, cols, m=None):
    n = len(cols)
    head = ESC + b'*' + bytes([m]) if cmd == b'*' else ESC + cmd
    return head + bytes([n & 255, n >> 8]) + bytes(cols)


def short_form(inches):
    return ESC + b'@' + ESC + b'C\x00' + bytes([inches])


def text_attributes():
    o = short_form(3)
    o += b'Text attributes: pitches, emphasis, lines, scripts, widths\r\n'
    o += b'10 cpi \x1bM12 cpi\x1bP \x0fcondensed\x12 \x1bM\x0fcondensed 12\x12\x1bP \x1bp\x01proportional Wiil\x1bp\x00\r\n'
    o += b'\x1bEemphasized\x1bF \x1bGdouble strike\x1bH \x1b-\x01underline\x1b-\x00 \x1b4italic\x1b5\r\n'
    o += b'\x1bW\x01double\x1bW\x00 \x0eone line wide\r\n'
    o += b'H\x1bS\x002\x1bTO x\x1bS\x01i\x1bT \x1b!\x38all\x1b!\x00 tab\tstop\ttwo BS: o\x08/\r\n'
    o += b'\x1bl\x0aleft margin 10, right 30: wraps at the margin here and on\r\n\x1bl\x00'
    return o


def graphics_densities():
    o = short_form(3)
    o += b'Graphics: K L Y Z, ESC * 0-7, runs of dots, stacked bands\r\n'
    run = [0xFF] * 24 + [0x00] * 8 + [0xAA, 0x55] * 8 + [0x81] * 16
    o += ESC + b'3\x18'
    for cmd in (b'K', b'L', b'Y', b'Z'):
        o += b'\r' + gfx(cmd, run) + b'\n'
    for m in range(8):
        o += b'\r' + gfx(b'*', run, m) + b'\n'
    o += ESC + b'3\x01'
    for k in range(3):  # three passes 1/216 apart fill 24 rows
        o += b'\r' + gfx(b'Z', [0xFF] * 120) + b'\n'
    o += ESC + b'2' + b'\r\n   ' + gfx(b'Z', [0xF0, 0x0F] * 30) + b'\r\n'
    return o


def colours():
    o = short_form(2)
    o += b'Colours: seven ribbons and overprints\r\n'
    for c in range(7):
        o += ESC + b'r' + bytes([c]) + ESC + b'3\x18' + b'\r' + b'   ' + gfx(b'L', [0xFF] * 60) + b'\n'
    o += ESC + b'3\x00'
    for a, b in ((1, 4), (2, 4), (1, 2)):
        o += ESC + b'r' + bytes([a]) + b'\r' + gfx(b'L', [0xFF] * 80)
        o += ESC + b'r' + bytes([b]) + b'\r' + gfx(b'L', [0x00] * 40 + [0xFF] * 80)
        o += ESC + b'J\x18'
    o += ESC + b'r\x00'
    return o


def pages():
    o = short_form(2)
    o += b'Page 1 of a form of 2 inches; the band below crosses into page 2\r\n'
    o += ESC + b'J\xff' + ESC + b'J\x8d' + b'\r' + gfx(b'Z', [0xFF] * 200) + b'\r\n'
    o += b'still page 2\r\n\x0c' + b'page 3 after a form feed\r\n\x0c'
    return o


def charset():
    o = short_form(4)
    o += b'The character set, code page 437\r\n' + ESC + b'3\x18'
    for row in range(16):
        line = bytes(c for c in range(row * 16, row * 16 + 16))
        line = bytes(c if c >= 32 or c in () else 0x20 for c in line)
        o += b'%X_  ' % row + b' '.join(bytes([c]) for c in line) + b'\r\n'
    o += ESC + b'2'
    return o


for name, make in (('text_attributes', text_attributes), ('graphics_densities', graphics_densities),
                   ('colours', colours), ('pages', pages), ('charset', charset)):
    with open(os.path.join(HERE, name + '.prn'), 'wb') as f:
        f.write(make())
