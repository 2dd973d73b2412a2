#!/usr/bin/env python3
"""Writes the branding images of the program's data: plain banners, one
colour each, for the program, the client variant and the companion tool."""
import os
import struct
import zlib

ANCHO, ALTO = 120, 32
CARPETA = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "programdata", "Vantor", "Setara", "locappdat", "xml")
IMAGENES = {
    "meltrixvantor.png": ((0x1f, 0x4e, 0x79), (0xff, 0xff, 0xff)),
    "meltrixtovra.png": ((0x2e, 0x7d, 0x32), (0xff, 0xff, 0xff)),
    "vantorTool.png": ((0x6a, 0x1b, 0x9a), (0xff, 0xff, 0xff)),
}


def bloque(tipo, datos):
    return (struct.pack(">I", len(datos)) + tipo + datos +
            struct.pack(">I", zlib.crc32(tipo + datos) & 0xffffffff))


def png(fondo, franja):
    filas = bytearray()
    for y in range(ALTO):
        filas.append(0)  # no filter
        color = franja if ALTO - 6 <= y < ALTO - 3 else fondo
        filas.extend(bytes(color) * ANCHO)
    cabecera = struct.pack(">IIBBBBB", ANCHO, ALTO, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + bloque(b"IHDR", cabecera) +
            bloque(b"IDAT", zlib.compress(bytes(filas), 9)) + bloque(b"IEND", b""))


def main():
    os.makedirs(CARPETA, exist_ok=True)
    for nombre, (fondo, franja) in IMAGENES.items():
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(png(fondo, franja))


if __name__ == "__main__":
    main()
