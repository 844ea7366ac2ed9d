"""Reading PC screen fonts (PSF 1 and 2, optionally gzipped) with their Unicode tables."""
import gzip
import struct

# Code page 437 as Unicode: the graphic symbols in 0x01-0x1F and 0x7F, the
# rest as Python's codec has them; 0x00 is a blank cell.
_LOW = ("\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
        "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
CP437 = [" "] + list(_LOW) + [bytes([c]).decode("cp437") for c in range(0x20, 0x7F)] + ["\u2302"] + \
        [bytes([c]).decode("cp437") for c in range(0x80, 0x100)]
assert len(CP437) == 256


def read(path):
    """(width, height, glyphs, table): glyphs as lists of row bytes (8 pixels wide
    only), table mapping a character to the index of its glyph."""
    data = open(path, "rb").read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, size, offset = 8, height, 4
        glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
        pos = offset + count * size
        if mode & 2:
            for i in range(count):
                while True:
                    (u,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u == 0xFFFE:
                        continue
                    table.setdefault(chr(u), i)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        _, header, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
        glyphs = [data[header + i * size: header + (i + 1) * size] for i in range(count)]
        pos = header + count * size
        if flags & 1:
            for i in range(count):
                seq = bytearray()
                while True:
                    b = data[pos]
                    pos += 1
                    if b == 0xFF:
                        break
                    seq.append(b)
                # Entries may hold combining sequences after 0xFE; the single
                # characters come first.
                for part in bytes(seq).split(b"\xfe")[0].decode("utf-8", "replace"):
                    table.setdefault(part, i)
    else:
        raise ValueError(f"{path}: not a PC screen font")
    return width, height, glyphs, table
