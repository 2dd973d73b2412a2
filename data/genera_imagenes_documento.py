#!/usr/bin/env python3
"""Writes the pictures that the settings document's page shows and that
saving puts beside each document: a lamp off and on for the two states of a
yes/no value, and the program's banner. 24-bit Windows bitmaps, so that any
browser shows them.

    python3 data/genera_imagenes_documento.py
"""
import os
import struct

CARPETA = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "programdata", "Vantor", "Setara", "locappdat", "xml")
BLANCO = (0xff, 0xff, 0xff)


def bmp(ancho, alto, pixel):
    """pixel(x, y) -> (r, g, b), y counted from the top."""
    relleno = (4 - ancho * 3 % 4) % 4
    filas = bytearray()
    for y in range(alto - 1, -1, -1):  # a bitmap keeps its bottom row first
        for x in range(ancho):
            r, g, b = pixel(x, y)
            filas.extend((b, g, r))
        filas.extend(b"\0" * relleno)
    cabecera_info = struct.pack("<IiiHHIIiiII", 40, ancho, alto, 1, 24, 0, len(filas), 2835, 2835, 0, 0)
    desplazamiento = 14 + len(cabecera_info)
    cabecera = struct.pack("<2sIHHI", b"BM", desplazamiento + len(filas), 0, 0, desplazamiento)
    return cabecera + cabecera_info + bytes(filas)


def lampara(centro, borde):
    lado = 16

    def pixel(x, y):
        d2 = (x - 7.5) ** 2 + (y - 7.5) ** 2
        if d2 <= 5.5 ** 2:
            return centro
        if d2 <= 7 ** 2:
            return borde
        return BLANCO
    return bmp(lado, lado, pixel)


def banner():
    ancho, alto = 120, 32
    fondo, franja = (0x1f, 0x4e, 0x79), (0xff, 0xff, 0xff)
    return bmp(ancho, alto, lambda x, y: franja if alto - 6 <= y < alto - 3 else fondo)


IMAGENES = {
    "apagado.bmp": lambda: lampara((0x60, 0x60, 0x60), (0x30, 0x30, 0x30)),
    "encendido.bmp": lambda: lampara((0x2e, 0xcc, 0x40), (0x1b, 0x7a, 0x26)),
    "vantor.bmp": banner,
}


def main():
    os.makedirs(CARPETA, exist_ok=True)
    for nombre, genera in IMAGENES.items():
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(genera())


if __name__ == "__main__":
    main()
