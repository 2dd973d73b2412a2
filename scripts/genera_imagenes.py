#!/usr/bin/env python3
"""Writes the program's images (widgets/recursos/): the bitmaps of its image
lists and toolbars, on the mask colour each list names, and its icons with a
transparent background. Plain figures in a few flat colours, drawn pixel by
pixel so that nothing but the standard library is needed."""
import math
import os
import struct
import zlib

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARPETA = os.path.join(RAIZ, "widgets", "recursos")

BLANCO = (255, 255, 255)
MAGENTA = (255, 0, 255)
NEGRO = (0, 0, 0)
MARINO = (31, 78, 121)
AZUL = (0, 90, 170)
CELESTE = (150, 190, 230)
GRIS_OSCURO = (64, 64, 64)
GRIS = (128, 128, 128)
GRIS_CLARO = (200, 200, 200)
PLATA = (192, 192, 192)
VERDE = (0, 128, 0)
ROJO = (200, 0, 0)
AMARILLO = (235, 185, 40)
NARANJA = (230, 120, 0)
TRANSPARENTE = None


class Lienzo:
    def __init__(self, ancho, alto, fondo):
        self.ancho, self.alto = ancho, alto
        self.p = [[fondo] * ancho for _ in range(alto)]

    def px(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.ancho and 0 <= y < self.alto:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px(x, y, c)

    def marco(self, x0, y0, x1, y1, c):
        self.linea(x0, y0, x1, y0, c)
        self.linea(x0, y1, x1, y1, c)
        self.linea(x0, y0, x0, y1, c)
        self.linea(x1, y0, x1, y1, c)

    def linea(self, x0, y0, x1, y1, c):
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def circulo(self, cx, cy, r, c, relleno=True):
        for y in range(self.alto):
            for x in range(self.ancho):
                d = math.hypot(x - cx, y - cy)
                if (relleno and d <= r + 0.2) or (not relleno and abs(d - r) < 0.55):
                    self.px(x, y, c)

    def poligono(self, puntos, c):
        for y in range(self.alto):
            yc = y + 0.5
            cortes = []
            for i in range(len(puntos)):
                (xa, ya), (xb, yb) = puntos[i], puntos[(i + 1) % len(puntos)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    cortes.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            cortes.sort()
            for a, b in zip(cortes[0::2], cortes[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                    self.px(x, y, c)

    def polilinea(self, puntos, c):
        for a, b in zip(puntos, puntos[1:]):
            self.linea(a[0], a[1], b[0], b[1], c)

    def pega(self, otro, dx, dy):
        for y in range(otro.alto):
            for x in range(otro.ancho):
                if otro.p[y][x] is not None:
                    self.px(dx + x, dy + y, otro.p[y][x])

    def png(self):
        alfa = any(c is None for fila in self.p for c in fila)
        filas = bytearray()
        for fila in self.p:
            filas.append(0)
            for c in fila:
                if alfa:
                    filas.extend(bytes((0, 0, 0, 0)) if c is None else bytes(c) + b"\xff")
                else:
                    filas.extend(bytes(c))
        tipo = 6 if alfa else 2
        cabecera = struct.pack(">IIBBBBB", self.ancho, self.alto, 8, tipo, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + bloque(b"IHDR", cabecera) +
                bloque(b"IDAT", zlib.compress(bytes(filas), 9)) + bloque(b"IEND", b""))


def bloque(tipo, datos):
    return (struct.pack(">I", len(datos)) + tipo + datos +
            struct.pack(">I", zlib.crc32(tipo + datos) & 0xffffffff))


# Figures on a 16 x 16 cell whose top-left corner is (x, y).

def persona(l, x, y, c=MARINO):
    l.circulo(x + 7.5, y + 4.5, 3.2, c)
    l.poligono([(x + 1.5, y + 15.5), (x + 2.5, y + 10), (x + 5, y + 8.5), (x + 10, y + 8.5),
                (x + 12.5, y + 10), (x + 13.5, y + 15.5)], c)


def llave(l, x, y):
    l.circulo(x + 4.5, y + 7.5, 3.5, AMARILLO)
    l.circulo(x + 4.5, y + 7.5, 1.2, MAGENTA)
    l.rect(x + 7, y + 7, x + 14, y + 8, AMARILLO)
    l.rect(x + 12, y + 9, x + 13, y + 11, AMARILLO)
    l.rect(x + 9, y + 9, x + 10, y + 10, AMARILLO)


def barras(l, x, y, llenas, c, vacio=GRIS):
    for i in range(4):
        x0 = x + 1 + i * 4
        alto = 3 + 3 * i
        if i < llenas:
            l.rect(x0, y + 14 - alto, x0 + 2, y + 14, c)
        else:
            l.marco(x0, y + 14 - alto, x0 + 2, y + 14, vacio)


def rayo(l, x, y, c, escala=1.0):
    pts = [(8, 0), (2, 9), (7, 9), (5, 16), (13, 6), (8, 6), (11, 0)]
    l.poligono([(x + px * escala, y + py * escala) for px, py in pts], c)


def carpeta(l, x, y):
    l.rect(x + 1, y + 3, x + 6, y + 4, AMARILLO)
    l.rect(x + 1, y + 5, x + 14, y + 13, AMARILLO)
    l.marco(x + 1, y + 5, x + 14, y + 13, NARANJA)


def documento(l, x, y, lineas=True):
    l.rect(x + 3, y + 1, x + 12, y + 14, BLANCO)
    l.marco(x + 3, y + 1, x + 12, y + 14, GRIS_OSCURO)
    if lineas:
        for k in range(4):
            l.linea(x + 5, y + 4 + 3 * k, x + 10, y + 4 + 3 * k, AZUL)


def rele(l, x, y, c=GRIS_OSCURO, lleno=True):
    if lleno:
        l.rect(x + 1, y + 2, x + 14, y + 13, GRIS_CLARO)
    l.marco(x + 1, y + 2, x + 14, y + 13, c)
    l.rect(x + 3, y + 4, x + 10, y + 7, CELESTE if lleno else BLANCO)
    l.marco(x + 3, y + 4, x + 10, y + 7, c)
    l.rect(x + 12, y + 4, x + 12, y + 5, VERDE if lleno else GRIS)
    l.rect(x + 12, y + 7, x + 12, y + 8, ROJO if lleno else GRIS)
    for k in range(3):
        l.rect(x + 3 + 3 * k, y + 10, x + 4 + 3 * k, y + 11, c)


def red(l, x, y, c=MARINO):
    for (a, b) in ((1, 1), (9, 1), (5, 9)):
        l.rect(x + a, y + b, x + a + 5, y + b + 4, c)
        l.rect(x + a + 1, y + b + 1, x + a + 4, y + b + 2, CELESTE)
    l.linea(x + 4, y + 6, x + 7, y + 9, c)
    l.linea(x + 11, y + 6, x + 8, y + 9, c)


def engranaje(l, x, y):
    cx, cy = x + 7.5, y + 7.5
    for k in range(8):
        a = k * math.pi / 4
        px, py = cx + 6 * math.cos(a), cy + 6 * math.sin(a)
        l.rect(int(px - 1), int(py - 1), int(px), int(py), GRIS_OSCURO)
    l.circulo(cx, cy, 5, GRIS_OSCURO)
    l.circulo(cx, cy, 2, BLANCO)


def icono_aplicacion(lado):
    l = Lienzo(lado, lado, TRANSPARENTE)
    r = lado / 16.0
    borde = max(1, int(r))
    l.rect(borde, borde, lado - 1 - borde, lado - 1 - borde, MARINO)
    for (cx, cy) in ((borde, borde), (lado - 1 - borde, borde), (borde, lado - 1 - borde),
                     (lado - 1 - borde, lado - 1 - borde)):
        l.px(cx, cy, TRANSPARENTE)
    rayo(l, 1.5 * r, 0.5 * r, AMARILLO, 0.95 * r)
    return l


def icono_idiomas(lado):
    l = Lienzo(lado, lado, TRANSPARENTE)
    c = (lado - 1) / 2.0
    r = lado / 2.0 - 1
    l.circulo(c, c, r, CELESTE)
    l.circulo(c, c, r, AZUL, relleno=False)
    for y in range(lado):
        for x in range(lado):
            dx, dy = (x - c) / r, (y - c) / r
            if dx * dx + dy * dy > 1:
                continue
            if abs(dx) < 0.5 / r or abs(dy) < 0.5 / r or abs(math.hypot(dx / 0.45, dy) - 1) < 0.7 / r:
                l.px(x, y, AZUL)
    return l


def icono_usuarios(lado):
    l = Lienzo(16, 16, TRANSPARENTE)
    persona(l, 0, 0)
    if lado == 16:
        return l
    g = Lienzo(lado, lado, TRANSPARENTE)
    f = lado // 16
    for y in range(16):
        for x in range(16):
            if l.p[y][x] is not None:
                g.rect(x * f, y * f, x * f + f - 1, y * f + f - 1, l.p[y][x])
    return g


def tira(n, alto, fondo, figuras, ancho=16):
    l = Lienzo(ancho * n, alto, fondo)
    for i, f in enumerate(figuras):
        f(l, i * ancho, 0)
    return l


def celda_arbol(figura):
    l = Lienzo(24, 16, BLANCO)
    figura(l, 4, 0)
    return l


def onda_seno(l, x, y, c):
    puntos = [(x + 1 + k, y + 7 - 5 * math.sin(k * 2 * math.pi / 14)) for k in range(15)]
    l.polilinea(puntos, c)


# The command images of the right-hand view's toolbars and context menus, in
# the order of the command list, on the grey mask colour.
ORDEN_COMANDOS = [400, 401, 402, 403, 404, 405, 350, 351, 352, 353, 200, 201, 250, 251, 252, 300, 301, 320,
                  321, 380, 381, 500, 501, 510, 420, 421, 422, 423, 424, 425, 280, 255, 260, 261, 270, 271,
                  272, 273, 275, 276, 600, 601, 602, 603, 604, 605, 606, 253, 590, 591, 274, 322]

CIFRAS = {
    1: [(2, 0, 2, 6), (1, 1, 2, 0)], 2: [(0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 0, 3), (0, 3, 0, 6), (0, 6, 4, 6)],
    3: [(0, 0, 4, 0), (4, 0, 4, 6), (1, 3, 4, 3), (0, 6, 4, 6)], 4: [(0, 0, 0, 3), (0, 3, 4, 3), (4, 0, 4, 6)],
    5: [(4, 0, 0, 0), (0, 0, 0, 3), (0, 3, 4, 3), (4, 3, 4, 6), (4, 6, 0, 6)],
    6: [(4, 0, 0, 0), (0, 0, 0, 6), (0, 6, 4, 6), (4, 6, 4, 3), (4, 3, 0, 3)],
}


def flecha(l, x, y, abajo, c):
    if abajo:
        l.rect(x + 6, y + 1, x + 9, y + 8, c)
        l.poligono([(x + 2, y + 8), (x + 14, y + 8), (x + 8, y + 14)], c)
    else:
        l.rect(x + 6, y + 7, x + 9, y + 14, c)
        l.poligono([(x + 2, y + 8), (x + 14, y + 8), (x + 8, y + 2)], c)


def figura_comando(idc):
    def dibuja(l, x, y):
        if 400 <= idc <= 405 or 420 <= idc <= 425:
            l.rect(x + 1, y + 2, x + 14, y + 13, BLANCO)
            l.marco(x + 1, y + 2, x + 14, y + 13, AZUL if idc < 420 else VERDE)
            for (x0, y0, x1, y1) in CIFRAS[idc % 20 + 1]:
                l.linea(x + 6 + x0, y + 4 + y0, x + 6 + x1, y + 4 + y1, NEGRO)
        elif 350 <= idc <= 353:
            izquierda = idc in (350, 351)
            puntas = [(x + 11, y + 3), (x + 11, y + 12), (x + 5, y + 7.5)] if izquierda else \
                [(x + 4, y + 3), (x + 4, y + 12), (x + 10, y + 7.5)]
            l.poligono(puntas, MARINO)
            if idc in (350, 353):
                l.rect(x + (3 if izquierda else 12), y + 3, x + (4 if izquierda else 13), y + 12, MARINO)
        elif idc in (250, 253):
            flecha(l, x, y, True, VERDE if idc == 250 else NARANJA)
        elif idc == 252:
            flecha(l, x, y, False, ROJO)
        elif idc == 251:
            for k in range(24):
                a = k * 2 * math.pi / 24
                if k < 20:
                    l.px(x + 7.5 + 5.5 * math.cos(a), y + 7.5 + 5.5 * math.sin(a), VERDE)
            l.poligono([(x + 12, y + 2), (x + 15, y + 6), (x + 10, y + 6)], VERDE)
        elif idc == 255:
            l.rect(x + 1, y + 2, x + 14, y + 13, BLANCO)
            l.marco(x + 1, y + 2, x + 14, y + 13, GRIS_OSCURO)
            l.rect(x + 2, y + 3, x + 5, y + 12, CELESTE)
        elif idc in (260, 280):
            l.rect(x + 2, y + 2, x + 13, y + 13, MARINO)
            l.rect(x + 4, y + 2, x + 11, y + 6, BLANCO)
            l.rect(x + 5, y + 9, x + 10, y + 13, GRIS_CLARO)
        elif idc == 261:
            carpeta(l, x, y)
        elif idc in (500, 275):
            l.rect(x + 4, y + 1, x + 11, y + 6, BLANCO)
            l.marco(x + 4, y + 1, x + 11, y + 6, GRIS_OSCURO)
            l.rect(x + 1, y + 6, x + 14, y + 11, GRIS_OSCURO if idc == 500 else NARANJA)
            l.rect(x + 4, y + 10, x + 11, y + 14, BLANCO)
        elif idc in (501, 276):
            c = ROJO if idc == 501 else NARANJA
            l.linea(x + 3, y + 3, x + 12, y + 12, c)
            l.linea(x + 4, y + 3, x + 13, y + 12, c)
            l.linea(x + 12, y + 3, x + 3, y + 12, c)
            l.linea(x + 13, y + 3, x + 4, y + 12, c)
        elif idc == 510:
            documento(l, x, y)
            l.rect(x + 9, y + 9, x + 14, y + 14, AZUL)
        elif idc in (200, 201, 300, 301):
            barras(l, x, y, 3 if idc in (200, 300) else 2, AZUL if idc < 300 else NARANJA)
        elif idc in (320, 322):
            l.polilinea([(x + 2, y + 8), (x + 6, y + 12), (x + 13, y + 3)], VERDE)
            l.polilinea([(x + 2, y + 9), (x + 6, y + 13), (x + 13, y + 4)], VERDE)
            if idc == 322:
                l.marco(x + 1, y + 1, x + 14, y + 14, MARINO)
        elif idc == 321:
            documento(l, x, y)
            l.rect(x + 10, y + 10, x + 14, y + 14, AMARILLO)
        elif idc == 270:
            l.linea(x + 3, y + 13, x + 12, y + 2, NEGRO)
            for (x0, y0, x1, y1) in CIFRAS[1]:
                l.linea(x + 2 + x0, y + 1 + y0, x + 2 + x1, y + 1 + y1, MARINO)
        elif idc == 271 or idc == 590:
            documento(l, x - 2, y - 1, False)
            documento(l, x + 2, y + 2)
        elif idc == 591:
            l.rect(x + 3, y + 2, x + 12, y + 14, AMARILLO)
            documento(l, x + 3, y + 3)
        elif idc == 272:
            l.rect(x + 1, y + 2, x + 14, y + 13, BLANCO)
            l.marco(x + 1, y + 2, x + 14, y + 13, VERDE)
            l.linea(x + 4, y + 4, x + 11, y + 11, VERDE)
            l.linea(x + 11, y + 4, x + 4, y + 11, VERDE)
        elif idc == 273:
            l.circulo(x + 5.5, y + 7.5, 4, MARINO, relleno=False)
            l.circulo(x + 10.5, y + 7.5, 4, NARANJA, relleno=False)
        elif idc == 274:
            l.rect(x + 1, y + 1, x + 14, y + 14, BLANCO)
            l.polilinea([(x + 3, y + 12), (x + 3, y + 4), (x + 8, y + 4), (x + 8, y + 12), (x + 13, y + 12),
                         (x + 13, y + 4)], MARINO)
        elif idc in (380, 381):
            rayo(l, x, y, AMARILLO if idc == 380 else NARANJA)
        elif idc in (600, 601, 602, 603):
            l.marco(x + 1, y + 1, x + 14, y + 14, AZUL)
            if idc == 601:
                l.linea(x + 4, y + 7, x + 11, y + 7, AZUL)
                l.linea(x + 7, y + 4, x + 7, y + 11, AZUL)
            elif idc == 602:
                l.linea(x + 4, y + 7, x + 11, y + 7, AZUL)
            elif idc == 603:
                l.linea(x + 4, y + 11, x + 11, y + 4, NARANJA)
            else:
                l.rect(x + 4, y + 4, x + 11, y + 11, CELESTE)
        elif idc == 604:
            l.circulo(x + 7.5, y + 7.5, 6, BLANCO)
            l.circulo(x + 7.5, y + 7.5, 6, MARINO, relleno=False)
            l.linea(x + 7, y + 7, x + 7, y + 3, NEGRO)
            l.linea(x + 7, y + 7, x + 11, y + 7, NEGRO)
        elif idc == 605:
            engranaje(l, x, y)
        elif idc == 606:
            onda_seno(l, x, y, AZUL)
    return dibuja


def comandos():
    return tira(len(ORDEN_COMANDOS), 16, GRIS, [figura_comando(i) for i in ORDEN_COMANDOS])


def mapas():
    b = {}
    # Levels of access: more bars for more rights.
    for nivel, (idb, color) in enumerate(((321, VERDE), (322, AZUL), (323, NARANJA), (324, ROJO)), 1):
        l = Lienzo(24, 16, BLANCO)
        barras(l, 4, 0, nivel, color)
        b[idb] = l
    b[315] = tira(3, 16, MAGENTA, [lambda l, x, y: persona(l, x, y), llave,
                                   lambda l, x, y: barras(l, x, y, 3, MARINO)])

    def nuevo(l, x, y):
        persona(l, x - 2, y + 1, MARINO)
        l.rect(x + 11, y + 1, x + 12, y + 8, VERDE)
        l.rect(x + 8, y + 4, x + 15, y + 5, VERDE)

    def modificar(l, x, y):
        persona(l, x - 2, y + 1, MARINO)
        l.poligono([(x + 9, y + 10), (x + 15, y + 2), (x + 16, y + 3), (x + 10, y + 11)], NARANJA)
        l.px(x + 9, y + 11, GRIS_OSCURO)

    def borrar(l, x, y):
        persona(l, x - 2, y + 1, MARINO)
        for k in range(6):
            l.rect(x + 9 + k, y + 2 + k, x + 10 + k, y + 2 + k, ROJO)
            l.rect(x + 14 - k, y + 2 + k, x + 15 - k, y + 2 + k, ROJO)

    b[318] = tira(3, 16, MAGENTA, [nuevo, modificar, borrar])

    def oscilo(l, x, y):
        l.marco(x, y + 1, x + 15, y + 14, GRIS)
        onda_seno(l, x, y + 1, AZUL)

    def historicos(l, x, y):
        l.linea(x + 1, y + 14, x + 15, y + 14, GRIS_OSCURO)
        l.linea(x + 1, y + 1, x + 1, y + 14, GRIS_OSCURO)
        for k, h in enumerate((5, 9, 7, 11)):
            l.rect(x + 3 + 3 * k, y + 14 - h, x + 4 + 3 * k, y + 13, AZUL)

    def estado(l, x, y):
        l.circulo(x + 7.5, y + 8, 6.5, GRIS_OSCURO, relleno=False)
        l.circulo(x + 7.5, y + 8, 1.5, GRIS_OSCURO)
        l.linea(x + 7.5, y + 8, x + 11, y + 4, ROJO)

    def ajustes(l, x, y):
        for k, pos in enumerate((4, 10, 7)):
            cx = x + 3 + 5 * k
            l.linea(cx, y + 2, cx, y + 13, GRIS_OSCURO)
            l.rect(cx - 1, y + pos, cx + 1, y + pos + 2, AZUL)

    def acciones(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 6.5, VERDE)
        l.poligono([(x + 5.5, y + 3.5), (x + 12, y + 7.5), (x + 5.5, y + 11.5)], BLANCO)

    def registros(l, x, y):
        documento(l, x + 2, y - 1, False)
        documento(l, x, y + 1)

    def tabla(l, x, y):
        l.rect(x + 1, y + 2, x + 14, y + 13, BLANCO)
        l.rect(x + 1, y + 2, x + 14, y + 4, CELESTE)
        for k in (2, 5, 8, 13):
            l.linea(x + 1, y + k, x + 14, y + k, GRIS)
        for k in (1, 6, 10, 14):
            l.linea(x + k, y + 2, x + k, y + 13, GRIS)

    def emulado(l, x, y):
        rele(l, x, y, GRIS, False)

    def red_emulada(l, x, y):
        red(l, x, y, GRIS)

    def reloj(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 6.5, BLANCO)
        l.circulo(x + 7.5, y + 7.5, 6.5, GRIS_OSCURO, relleno=False)
        l.linea(x + 7.5, y + 7.5, x + 7.5, y + 3, GRIS_OSCURO)
        l.linea(x + 7.5, y + 7.5, x + 10.5, y + 7.5, GRIS_OSCURO)

    def rele_aviso(l, x, y):
        rele(l, x, y)
        l.rect(x + 12, y + 10, x + 13, y + 11, ROJO)

    def estrella(l, x, y):
        pts = []
        for k in range(10):
            r = 7 if k % 2 == 0 else 3
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((x + 7.5 + r * math.cos(a), y + 8 + r * math.sin(a)))
        l.poligono(pts, AMARILLO)

    def rombo(l, x, y):
        l.poligono([(x + 7.5, y + 1), (x + 14, y + 7.5), (x + 7.5, y + 14), (x + 1, y + 7.5)], AZUL)

    def lupa(l, x, y):
        l.circulo(x + 6, y + 6, 4.5, GRIS_OSCURO, relleno=False)
        l.linea(x + 9, y + 9, x + 14, y + 14, GRIS_OSCURO)
        l.linea(x + 10, y + 9, x + 14, y + 13, GRIS_OSCURO)

    def informacion(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 6.5, AZUL)
        l.rect(x + 7, y + 3, x + 8, y + 4, BLANCO)
        l.rect(x + 7, y + 6, x + 8, y + 12, BLANCO)

    arbol = {
        135: red, 134: rele, 131: carpeta, 139: estado, 144: ajustes,
        179: lambda l, x, y: documento(l, x, y), 180: lambda l, x, y: rayo(l, x + 1, y, ROJO, 0.9),
        181: oscilo, 182: historicos, 193: acciones, 223: registros,
        110: lambda l, x, y: documento(l, x, y, False), 257: reloj, 262: red_emulada, 269: engranaje,
        301: emulado, 300: rele_aviso, 336: estrella, 349: rombo, 361: tabla, 370: lupa, 141: informacion,
    }
    for idb, figura in arbol.items():
        b[idb] = celda_arbol(figura)

    marca = Lienzo(9, 6, BLANCO)
    marca.rect(0, 0, 8, 5, AZUL)
    marca.rect(2, 2, 6, 3, BLANCO)
    b[388] = marca

    # Signals: a state, a dot, an analogue magnitude, a digital signal.
    s = Lienzo(20, 14, MAGENTA)
    s.circulo(9.5, 6.5, 4.5, VERDE)
    b[243] = s
    s = Lienzo(20, 14, MAGENTA)
    s.circulo(9.5, 6.5, 4.5, ROJO)
    b[258] = s
    s = Lienzo(20, 14, MAGENTA)
    s.polilinea([(2 + k, 7 - 5 * math.sin(k * 2 * math.pi / 16)) for k in range(17)], AZUL)
    b[372] = s
    s = Lienzo(20, 14, MAGENTA)
    s.polilinea([(2, 11), (6, 11), (6, 2), (12, 2), (12, 11), (17, 11), (17, 2)], VERDE)
    b[373] = s

    # The synchrophasor list's header: a phasor in its circle.
    f = Lienzo(16, 16, MAGENTA)
    f.circulo(7.5, 7.5, 6.5, GRIS_OSCURO, relleno=False)
    f.linea(7, 8, 13, 3, ROJO)
    f.linea(12, 3, 13, 3, ROJO)
    f.linea(13, 3, 13, 4, ROJO)
    f.px(7, 8, NEGRO)
    b[374] = f
    # The synchrophasor list's rows: a phasor (an arrow from a centre) and the
    # frequency (a wave over its axis), on the magenta mask.
    r = Lienzo(16, 16, MAGENTA)
    r.linea(2, 13, 13, 3, AZUL)
    r.linea(9, 3, 13, 3, AZUL)
    r.linea(13, 3, 13, 7, AZUL)
    r.px(2, 13, NEGRO)
    b[371] = r
    r = Lienzo(16, 16, MAGENTA)
    r.linea(1, 8, 14, 8, GRIS_OSCURO)
    r.polilinea([(1 + k, 8 - 5 * math.sin(k * 2 * math.pi / 13)) for k in range(14)], ROJO)
    b[375] = r

    # Logic gates: OR and AND, two inputs and an output.
    o = Lienzo(46, 16, BLANCO)
    for y in (4, 11):
        o.linea(4, y, 17, y, NEGRO)
    o.linea(33, 7, 42, 7, NEGRO)
    curva = [(13 + 3 * math.sin(k * math.pi / 12), 1 + k) for k in range(13)]
    o.polilinea(curva, NEGRO)
    o.polilinea([(13, 1)] + [(13 + 20 * math.sin(k * math.pi / 24), 1 + 6 * (1 - math.cos(k * math.pi / 24)))
                             for k in range(1, 13)], NEGRO)
    o.polilinea([(13, 13)] + [(13 + 20 * math.sin(k * math.pi / 24), 13 - 6 * (1 - math.cos(k * math.pi / 24)))
                              for k in range(1, 13)], NEGRO)
    b[351] = o
    y = Lienzo(46, 16, BLANCO)
    for yy in (4, 11):
        y.linea(4, yy, 14, yy, NEGRO)
    y.linea(32, 7, 42, 7, NEGRO)
    y.polilinea([(25, 1), (14, 1), (14, 13), (25, 13)], NEGRO)
    y.polilinea([(25 + 7 * math.sin(k * math.pi / 12), 7 - 6 * math.cos(k * math.pi / 12)) for k in range(13)],
                NEGRO)
    b[352] = y

    # Status bar: the date, the status text's mark (with and without a
    # text), the transmit and receive labels and lamps.
    f = Lienzo(16, 16, PLATA)
    f.rect(1, 2, 14, 14, BLANCO)
    f.marco(1, 2, 14, 14, GRIS_OSCURO)
    f.rect(1, 2, 14, 4, ROJO)
    for k in range(3):
        for j in range(3):
            f.rect(3 + 4 * j, 6 + 3 * k, 4 + 4 * j, 7 + 3 * k, GRIS)
    b[101] = f
    for idb, c in ((112, AZUL), (114, GRIS)):
        t = Lienzo(28, 18, PLATA)
        t.rect(3, 3, 24, 14, BLANCO)
        t.marco(3, 3, 24, 14, c)
        for k in range(3):
            t.linea(6, 6 + 3 * k, 21 - 4 * (k == 2), 6 + 3 * k, c)
        b[idb] = t

    def letras(texto):
        formas = {
            "T": [(0, 0, 4, 0), (2, 0, 2, 6)],
            "R": [(0, 0, 0, 6), (0, 0, 3, 0), (4, 1, 4, 2), (0, 3, 3, 3), (2, 4, 4, 6)],
            "X": [(0, 0, 4, 6), (4, 0, 0, 6)],
        }
        l = Lienzo(14, 16, PLATA)
        for i, letra in enumerate(texto):
            for (x0, y0, x1, y1) in formas[letra]:
                l.linea(2 + 6 * i + x0, 5 + y0, 2 + 6 * i + x1, 5 + y1, MARINO)
        return l

    b[286] = letras("TX")
    b[287] = letras("RX")
    for idb, c in ((293, VERDE), (294, ROJO), (295, GRIS)):
        l = Lienzo(12, 16, PLATA)
        l.circulo(5.5, 7.5, 5, c)
        l.circulo(5.5, 7.5, 5, GRIS_OSCURO, relleno=False)
        if c != GRIS:
            l.rect(3, 5, 4, 6, BLANCO)
        b[idb] = l
    b[157] = comandos()
    # The rows of the configuration panel: configuration, user curve, language.
    l = Lienzo(16, 16, BLANCO)
    engranaje(l, 0, 0)
    b[283] = l
    l = Lienzo(16, 16, BLANCO)
    l.linea(1, 14, 14, 14, GRIS_OSCURO)
    l.linea(1, 1, 1, 14, GRIS_OSCURO)
    onda_seno(l, 0, 0, ROJO)
    b[284] = l
    b[330] = icono_idiomas(16)
    b.update(impresion_ajustes())
    b.update(botones_traza())
    b.update(marca_multiedicion())
    return b


def botones_traza():
    """The status bar's trace buttons: empty the trace, and view it."""
    b = {}
    borra = Lienzo(20, 16, PLATA)
    documento(borra, 2, 0)
    borra.linea(9, 6, 17, 14, ROJO)
    borra.linea(10, 6, 18, 14, ROJO)
    borra.linea(17, 6, 9, 14, ROJO)
    borra.linea(18, 6, 10, 14, ROJO)
    b[306] = borra
    ver = Lienzo(20, 16, PLATA)
    documento(ver, 2, 0)
    ver.circulo(12.5, 8.5, 3.5, MARINO, relleno=False)
    ver.linea(15, 11, 18, 14, MARINO)
    ver.linea(15, 12, 18, 15, MARINO)
    b[307] = ver
    return b


def impresion_ajustes():
    """The settings printout: the banner at the top of every page and the
    headings of physical or logic inputs, of outputs and of LEDs."""
    b = {}
    banda = Lienzo(320, 40, BLANCO)
    banda.rect(0, 0, 319, 31, MARINO)
    banda.rect(0, 33, 319, 35, AZUL)
    rele(banda, 8, 8, GRIS_OSCURO)
    for k in range(4):
        banda.rect(34 + 10 * k, 12, 40 + 10 * k, 19, CELESTE)
    b[334] = banda

    def entradas(l, x, y):
        l.marco(x + 7, y + 2, x + 15, y + 13, MARINO)
        l.rect(x + 0, y + 7, x + 6, y + 8, VERDE)
        l.poligono([(x + 4, y + 4), (x + 9, y + 7.5), (x + 4, y + 11)], VERDE)

    def salidas(l, x, y):
        l.marco(x + 0, y + 2, x + 8, y + 13, MARINO)
        l.rect(x + 7, y + 7, x + 12, y + 8, NARANJA)
        l.poligono([(x + 11, y + 4), (x + 16, y + 7.5), (x + 11, y + 11)], NARANJA)

    def led(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 6, AMARILLO)
        l.circulo(x + 7.5, y + 7.5, 6, GRIS_OSCURO, relleno=False)
        l.rect(x + 5, y + 5, x + 6, y + 6, BLANCO)

    for idb, figura in ((176, entradas), (348, salidas), (215, led)):
        l = Lienzo(16, 16, BLANCO)
        figura(l, 0, 0)
        b[idb] = l
    return b


def marca_multiedicion():
    """The mark left of an in-place editor that gives its value to several
    selected settings: three stacked sheets, the front one ticked."""
    l = Lienzo(16, 12, MAGENTA)
    for k in (2, 1, 0):
        x, y = 4 - 2 * k, 2 * k
        l.rect(x, y, x + 10, y + 7, BLANCO)
        l.marco(x, y, x + 10, y + 7, MARINO)
    l.linea(2, 8, 4, 10, AZUL)
    l.linea(4, 10, 8, 6, AZUL)
    return {129: l}


# A 3 x 5 pixel font for the marks of the settings list's icons.
FUENTE_3X5 = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "5": ["111", "100", "111", "001", "111"], "A": ["010", "101", "111", "101", "101"],
    "b": ["100", "100", "111", "101", "111"], "F": ["111", "100", "110", "100", "100"],
    "I": ["111", "010", "010", "010", "111"], "P": ["110", "101", "110", "100", "100"],
    "K": ["101", "110", "100", "110", "101"], "M": ["101", "111", "111", "101", "101"],
    "u": ["000", "000", "101", "101", "111"], "x": ["000", "101", "010", "101", "000"],
    ".": ["000", "000", "000", "000", "010"], "S": ["111", "100", "111", "001", "111"],
    "E": ["111", "100", "110", "100", "111"], "L": ["100", "100", "100", "100", "111"],
}


def texto_3x5(l, x, y, texto, c):
    for i, letra in enumerate(texto):
        for fy, fila in enumerate(FUENTE_3X5[letra]):
            for fx, bit in enumerate(fila):
                if bit == "1":
                    l.px(x + 4 * i + fx, y + fy, c)


def lista_acciones():
    """The actions list's own pictures (15 x 15, magenta transparent); its
    default, a group, and the user group's overlay are the settings list's."""
    b = {}
    cifras = {"7": ["111", "001", "010", "010", "010"], "9": ["111", "101", "111", "001", "111"]}

    def lienzo():
        return Lienzo(15, 15, MAGENTA)

    l = lienzo()  # a page with two arrows: a reset
    documento(l, -1, 0, lineas=False)
    l.polilinea([(4, 5), (9, 5), (9, 8)], AZUL)
    l.poligono([(7.5, 7.5), (10.5, 7.5), (9, 10)], AZUL)
    l.polilinea([(9, 12), (4, 12), (4, 9)], VERDE)
    l.poligono([(2.5, 9.5), (5.5, 9.5), (4, 7)], VERDE)
    b[217] = l
    l = lienzo()  # a clock
    l.circulo(7, 7, 6.5, BLANCO)
    l.circulo(7, 7, 6.5, GRIS_OSCURO, relleno=False)
    l.linea(7, 7, 7, 3, NEGRO)
    l.linea(7, 7, 10, 8, NEGRO)
    b[228] = l
    l = lienzo()  # a calendar with a clock
    l.rect(0, 1, 10, 11, BLANCO)
    l.marco(0, 1, 10, 11, GRIS_OSCURO)
    l.rect(0, 1, 10, 3, ROJO)
    for k in range(3):
        for j in range(2):
            l.px(2 + 3 * k, 6 + 3 * j, GRIS_OSCURO)
    l.circulo(10, 10, 4.4, BLANCO)
    l.circulo(10, 10, 4.4, MARINO, relleno=False)
    l.linea(10, 10, 10, 7, NEGRO)
    l.linea(10, 10, 12, 10, NEGRO)
    b[250] = l
    l = lienzo()  # a breaker: a red square with its switch
    l.marco(2, 2, 12, 12, ROJO)
    l.marco(3, 3, 11, 11, ROJO)
    l.linea(7, 0, 7, 4, NEGRO)
    l.linea(7, 10, 7, 14, NEGRO)
    l.linea(7, 10, 10, 5, NEGRO)
    b[224] = l
    l = lienzo()  # 79, the recloser, in a red ring
    l.circulo(7, 7, 6.8, ROJO)
    l.circulo(7, 7, 5.2, BLANCO)
    for i, cifra in enumerate("79"):
        for fy, fila in enumerate(cifras[cifra]):
            for fx, bit in enumerate(fila):
                if bit == "1":
                    l.px(3 + 5 * i + fx, 5 + fy, NEGRO)
    b[218] = l
    # 219, a crossed connector, is the record lists' own.
    l = lienzo()  # gear wheels
    engranaje(l, -2, -2)
    e = Lienzo(16, 16, MAGENTA)
    engranaje(e, 0, 0)
    for y in range(16):
        for x in range(16):
            if e.p[y][x] != MAGENTA and (x + y) % 1 == 0 and 6 + x // 2 < 15 and 6 + y // 2 < 15:
                l.px(6 + x // 2, 6 + y // 2, e.p[y][x])
    b[239] = l
    return b


def lista_ajustes():
    """The settings list: an icon per kind of setting, the group, the marks
    over an icon, and the two pointers of the new-value column."""
    b = {}

    def placa(color, texto=None, borde=GRIS_OSCURO):
        l = Lienzo(16, 16, MAGENTA)
        l.rect(1, 2, 14, 13, color)
        l.marco(1, 2, 14, 13, borde)
        if texto:
            ancho = 4 * len(texto) - 1
            texto_3x5(l, 8 - (ancho + 1) // 2, 5, texto, BLANCO if color != BLANCO else NEGRO)
        return l

    l = Lienzo(16, 16, MAGENTA)  # on/off: a ticked box
    l.rect(2, 2, 13, 13, BLANCO)
    l.marco(2, 2, 13, 13, GRIS_OSCURO)
    l.polilinea([(4, 8), (6, 11), (11, 4)], VERDE)
    l.polilinea([(4, 7), (6, 10), (11, 3)], VERDE)
    b[168] = l
    b[227] = placa(VERDE, "1")
    l = Lienzo(16, 16, MAGENTA)  # a choice: a list with one line marked
    l.rect(1, 1, 14, 14, BLANCO)
    l.marco(1, 1, 14, 14, GRIS_OSCURO)
    for k in range(3):
        l.rect(3, 4 + 3 * k, 4, 5 + 3 * k, AZUL if k == 1 else GRIS)
        l.linea(6, 4 + 3 * k, 12, 4 + 3 * k, MARINO)
    b[169] = l
    b[344] = placa(MARINO, "M")
    b[343] = placa(MARINO, "IP")
    l = Lienzo(16, 16, MAGENTA)  # a time of day
    l.circulo(7.5, 7.5, 6.5, BLANCO)
    l.circulo(7.5, 7.5, 6.5, GRIS_OSCURO, relleno=False)
    l.linea(7.5, 7.5, 7.5, 3, NEGRO)
    l.linea(7.5, 7.5, 11, 7.5, NEGRO)
    b[248] = l
    b[313] = placa(NARANJA, "32")
    b[327] = placa(GRIS, "Ab")
    b[170] = placa(AZUL, "0.5")
    b[270] = placa(AZUL, "xF")
    b[304] = placa(ROJO, "K")
    b[342] = placa(AZUL, "Fu")
    l = Lienzo(16, 16, MAGENTA)  # three phases
    for k, c in enumerate((AMARILLO, VERDE, ROJO)):
        l.rect(2 + 4 * k, 3, 4 + 4 * k, 12, c)
        l.marco(2 + 4 * k, 3, 4 + 4 * k, 12, GRIS_OSCURO)
    b[355] = l
    l = Lienzo(16, 16, MAGENTA)
    l.pega(b[169], 0, 0)
    l.rect(9, 9, 15, 15, AZUL)
    texto_3x5(l, 11, 10, "u", BLANCO)
    b[354] = l
    l = Lienzo(16, 16, MAGENTA)  # bits: a row of cells, some set
    for k in range(4):
        l.rect(1 + 4 * k, 5, 3 + 4 * k, 10, VERDE if k % 2 else BLANCO)
        l.marco(1 + 4 * k, 5, 3 + 4 * k, 10, GRIS_OSCURO)
    b[171] = l
    l = Lienzo(16, 16, MAGENTA)  # masks: a grid of cells
    for j in range(3):
        for k in range(3):
            l.rect(2 + 4 * k, 2 + 4 * j, 4 + 4 * k, 4 + 4 * j, VERDE if (j + k) % 2 else BLANCO)
            l.marco(2 + 4 * k, 2 + 4 * j, 4 + 4 * k, 4 + 4 * j, GRIS_OSCURO)
    b[173] = l
    l = Lienzo(16, 16, MAGENTA)  # outputs: a box with an arrow out
    l.marco(1, 3, 8, 12, MARINO)
    l.rect(7, 7, 11, 8, NARANJA)
    l.poligono([(11, 4), (15, 7.5), (11, 11)], NARANJA)
    b[201] = l
    l = Lienzo(16, 16, MAGENTA)  # a group: a folder
    carpeta(l, 0, 0)
    b[226] = l
    # The user group's mark: a small green corner with a person's head.
    l = Lienzo(7, 7, MAGENTA)
    l.rect(0, 0, 6, 6, VERDE)
    l.circulo(3, 2, 1.3, BLANCO)
    l.rect(1, 5, 5, 5, BLANCO)
    b[256] = l
    # The other images of the set, plain plates with a letter.
    otros = {172: (GRIS, "b"), 174: (GRIS, "E"), 175: (GRIS, "S"), 198: (MARINO, "E"), 196: (MARINO, "S"),
             197: (MARINO, "L"), 202: (VERDE, "S"), 203: (VERDE, "E"), 204: (NARANJA, "S"), 205: (NARANJA, "E"),
             213: (AZUL, "L"), 207: (ROJO, "S"), 216: (AMARILLO, "L"), 206: (ROJO, "E"), 199: (GRIS_OSCURO, "E"),
             200: (GRIS_OSCURO, "S"), 214: (CELESTE, "L"), 369: (CELESTE, "P")}
    for idb, (c, letra) in otros.items():
        b[idb] = placa(c, letra)
    return b


def lista_estados():
    """The status list's pictures that no other list has: 15 by 15 on
    magenta (the bell 16 by 15): switchgear, measurements, balls, clocks."""
    b = {}

    def nuevo(ancho=15):
        return Lienzo(ancho, 15, MAGENTA)

    # The balls 237 and 183 are the record lists' and the calendar 250 the
    # actions list's: one picture each.
    l = nuevo()  # a breaker closed: a box across the line
    l.linea(7, 0, 7, 14, GRIS_OSCURO)
    l.rect(3, 4, 11, 10, ROJO)
    l.marco(3, 4, 11, 10, GRIS_OSCURO)
    b[251] = l
    l = nuevo()  # a breaker open
    l.linea(7, 0, 7, 3, GRIS_OSCURO)
    l.linea(7, 11, 7, 14, GRIS_OSCURO)
    l.rect(3, 4, 11, 10, VERDE)
    l.marco(3, 4, 11, 10, GRIS_OSCURO)
    b[192] = l
    l = nuevo()  # a tick
    l.polilinea([(2, 7), (5, 11), (12, 3)], VERDE)
    l.polilinea([(2, 8), (5, 12), (12, 4)], VERDE)
    b[191] = l
    l = nuevo()  # a disconnector: a blade off the line
    l.linea(7, 0, 7, 4, GRIS_OSCURO)
    l.linea(7, 10, 7, 14, GRIS_OSCURO)
    l.linea(7, 10, 11, 4, NEGRO)
    b[187] = l
    l = nuevo()  # an earthing switch
    l.linea(7, 0, 7, 8, GRIS_OSCURO)
    for k, ancho in enumerate((5, 3, 1)):
        l.linea(7 - ancho, 9 + 2 * k, 7 + ancho, 9 + 2 * k, NEGRO)
    b[188] = l
    l = nuevo()  # a meter
    l.circulo(7, 8, 6, BLANCO)
    l.circulo(7, 8, 6, GRIS_OSCURO, relleno=False)
    l.linea(7, 8, 11, 4, ROJO)
    b[222] = l
    l = nuevo()  # a transformer: two rings
    l.circulo(7, 4.5, 3.5, AZUL, relleno=False)
    l.circulo(7, 9.5, 3.5, AZUL, relleno=False)
    b[233] = l
    l = nuevo()  # a generator
    l.circulo(7, 7, 6, BLANCO)
    l.circulo(7, 7, 6, GRIS_OSCURO, relleno=False)
    l.polilinea([(3, 8), (5, 5), (7, 8), (9, 10), (11, 7)], AZUL)
    b[234] = l
    l = nuevo()  # an alarm clock
    l.circulo(7, 8, 5.5, BLANCO)
    l.circulo(7, 8, 5.5, NEGRO, relleno=False)
    l.circulo(2.5, 2.5, 1.5, NARANJA)
    l.circulo(11.5, 2.5, 1.5, NARANJA)
    l.linea(7, 8, 7, 5, NEGRO)
    l.linea(7, 8, 9, 8, NEGRO)
    b[189] = l
    l = nuevo(16)  # a bell
    l.poligono([(4, 11), (5, 4), (8, 2), (11, 4), (12, 11)], AMARILLO)
    l.linea(3, 11, 13, 11, GRIS_OSCURO)
    l.circulo(8, 13, 1.2, GRIS_OSCURO)
    b[190] = l
    l = nuevo()  # a circular arrow
    for k in range(0, 300, 10):
        a = math.radians(k)
        l.px(7 + 5 * math.cos(a), 7 - 5 * math.sin(a), AZUL)
    l.poligono([(11, 9), (14, 5), (9, 6)], AZUL)
    b[231] = l
    l = nuevo()  # a red lightning bolt
    l.poligono([(8, 0), (3, 8), (7, 8), (5, 14), (12, 5), (8, 5), (10, 0)], ROJO)
    b[229] = l
    l = nuevo()  # two numbered pages
    l.rect(1, 1, 8, 10, BLANCO)
    l.marco(1, 1, 8, 10, GRIS_OSCURO)
    l.rect(5, 4, 13, 13, BLANCO)
    l.marco(5, 4, 13, 13, GRIS_OSCURO)
    texto_3x5(l, 8, 6, "2", NEGRO)
    b[230] = l
    l = nuevo()  # a chart
    l.linea(1, 13, 13, 13, GRIS_OSCURO)
    l.linea(1, 1, 1, 13, GRIS_OSCURO)
    for k, alto in enumerate((4, 8, 6, 10)):
        l.rect(3 + 3 * k, 12 - alto, 4 + 3 * k, 12, AZUL)
    b[232] = l
    return b


def puntero(con_varios):
    """A pointer over a value that can be edited (a pencil), or over a group
    whose settings take one value together (three pencils)."""
    l = Lienzo(32, 32, TRANSPARENTE)
    flecha = [(0, 0), (0, 15), (4, 11), (7, 17), (9, 16), (6, 10), (11, 10)]
    l.poligono(flecha, BLANCO)
    l.polilinea(flecha + [(0, 0)], NEGRO)
    for k in (range(3) if con_varios else range(1)):
        dx, dy = 12 + 4 * k, 14 - 4 * k
        l.poligono([(dx, dy + 10), (dx + 8, dy + 2), (dx + 10, dy + 4), (dx + 2, dy + 12)], AMARILLO)
        l.polilinea([(dx, dy + 10), (dx + 8, dy + 2), (dx + 10, dy + 4), (dx + 2, dy + 12), (dx, dy + 10)], NEGRO)
        l.px(dx, dy + 12, NEGRO)
    return l

def entradas_digitales():
    """The digital-inputs form: its state images (0 a card, 1 an input, 2 a
    free logical input, 4 an assigned one, 6 no new value), the arrow of its
    two buttons (pointing down), the grey arrows shown in their place without
    a new value and the decoration under its two value lists."""
    b = {}

    def tarjeta(l, x, y):
        l.rect(x + 2, y + 3, x + 13, y + 12, VERDE)
        l.marco(x + 2, y + 3, x + 13, y + 12, GRIS_OSCURO)
        for k in range(4):
            l.rect(x + 4 + 2 * k, y + 13, x + 4 + 2 * k, y + 14, AMARILLO)

    def entrada(l, x, y):
        l.marco(x + 7, y + 2, x + 15, y + 13, MARINO)
        l.rect(x + 0, y + 7, x + 6, y + 8, VERDE)

    def libre(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 5, BLANCO)
        l.circulo(x + 7.5, y + 7.5, 5, GRIS_OSCURO, relleno=False)

    def asignada(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 5, VERDE)
        l.circulo(x + 7.5, y + 7.5, 5, GRIS_OSCURO, relleno=False)

    def sin_valor(l, x, y):
        l.circulo(x + 7.5, y + 7.5, 5, GRIS_CLARO)
        l.linea(x + 4, y + 4, x + 11, y + 11, GRIS)

    def nada(l, x, y):
        pass

    b[337] = tira(7, 16, MAGENTA, [tarjeta, entrada, libre, nada, asignada, nada, sin_valor])
    b[338] = Lienzo(16, 16, MAGENTA)
    flecha(b[338], 0, 0, True, MARINO)
    for idb, abajo in ((339, False), (340, True)):
        b[idb] = Lienzo(16, 16, PLATA)
        flecha(b[idb], 0, 0, abajo, GRIS)
    pie = Lienzo(120, 6, PLATA)
    pie.rect(0, 2, 119, 3, GRIS)
    b[358] = pie
    return b


def listas_registros():
    """The record lists: the header's sort marks (a strip of four 10-pixel
    images: up and down grey-edged triangles, then the same two in white),
    the signal dots of the fault report and the signals list (black 237 for
    0, red 183 for 1, grey 184 for unknown) and the connector whose size
    sets the report's dots (219)."""
    b = {}
    tira_orden = Lienzo(40, 16, MAGENTA)
    for k in range(4):
        x = 10 * k
        abajo = k % 2 == 1
        relleno = BLANCO if k >= 2 else PLATA
        puntos = [(x + 1, 11), (x + 5, 4), (x + 9, 11)] if not abajo else [(x + 1, 5), (x + 5, 12), (x + 9, 5)]
        tira_orden.poligono(puntos, relleno)
        tira_orden.polilinea(puntos + [puntos[0]], GRIS if k < 2 else GRIS_CLARO)
    b[244] = tira_orden
    for idb, color in ((237, NEGRO), (183, ROJO), (184, GRIS)):
        l = Lienzo(15, 15, MAGENTA)
        l.circulo(7, 7, 5.5, color)
        l.circulo(7, 7, 5.5, GRIS_OSCURO, relleno=False)
        l.px(5, 5, BLANCO)
        b[idb] = l
    l = Lienzo(15, 15, MAGENTA)
    l.linea(1, 7, 13, 7, GRIS_OSCURO)
    l.linea(7, 1, 7, 13, GRIS_OSCURO)
    l.linea(3, 3, 11, 11, ROJO)
    l.linea(11, 3, 3, 11, ROJO)
    b[219] = l
    return b


def formulario_bloques():
    """The logic-blocks form: the gates beside each side's term lists (an OR
    gate by the OR terms above, an AND gate by the AND terms below, their
    inputs from the lists on the right, their outputs joined on the left),
    and the clock beside the time labels."""
    b = {}
    g = Lienzo(56, 96, PLATA)
    # OR: a curved back on the right, a pointed front on the left.
    for k in range(4):
        g.linea(40, 12 + 8 * k, 55, 12 + 8 * k, NEGRO)
    g.polilinea([(40 - 4 * math.sin(k * math.pi / 16), 6 + 36 * k / 16) for k in range(17)], NEGRO)
    g.polilinea([(40, 6)] + [(40 - 26 * math.sin(k * math.pi / 32), 6 + 18 * (1 - math.cos(k * math.pi / 32)))
                             for k in range(1, 17)], NEGRO)
    g.polilinea([(40, 42)] + [(40 - 26 * math.sin(k * math.pi / 32), 42 - 18 * (1 - math.cos(k * math.pi / 32)))
                              for k in range(1, 17)], NEGRO)
    # AND: a straight back on the right, a round front on the left.
    for k in range(4):
        g.linea(40, 60 + 8 * k, 55, 60 + 8 * k, NEGRO)
    g.polilinea([(26, 54), (40, 54), (40, 90), (26, 90)], NEGRO)
    g.polilinea([(26 - 18 * math.sin(k * math.pi / 16), 72 - 18 * math.cos(k * math.pi / 16)) for k in range(17)],
                NEGRO)
    # The outputs, joined on the left and carried down to the gate choice.
    g.linea(3, 24, 14, 24, NEGRO)
    g.linea(3, 72, 8, 72, NEGRO)
    g.linea(3, 24, 3, 95, NEGRO)
    b[347] = g
    r = Lienzo(16, 16, PLATA)
    r.circulo(7.5, 7.5, 6.5, BLANCO)
    r.circulo(7.5, 7.5, 6.5, GRIS_OSCURO, relleno=False)
    for (dx, dy) in ((0, -5), (5, 0), (0, 5), (-5, 0)):
        r.px(7 + dx + (1 if dx < 0 else 0), 7 + dy + (1 if dy < 0 else 0), GRIS_OSCURO)
    r.linea(7.5, 7.5, 7.5, 3, NEGRO)
    r.linea(7.5, 7.5, 10.5, 9.5, NEGRO)
    r.px(7, 7, ROJO)
    b[353] = r
    return b


def main():
    os.makedirs(os.path.join(CARPETA, "bitmaps"), exist_ok=True)
    os.makedirs(os.path.join(CARPETA, "iconos"), exist_ok=True)
    os.makedirs(os.path.join(CARPETA, "cursores"), exist_ok=True)
    ficheros = []
    bitmaps = mapas()
    for idb, lienzo in lista_ajustes().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in entradas_digitales().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in listas_registros().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in lista_acciones().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in lista_estados().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in formulario_bloques().items():
        bitmaps.setdefault(idb, lienzo)
    for idb, lienzo in sorted(bitmaps.items()):
        nombre = "bitmaps/%d.png" % idb
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(lienzo.png())
        ficheros.append(nombre)
    iconos = {109: icono_aplicacion, 110: icono_idiomas, 325: icono_usuarios}
    for idi, dibujo in sorted(iconos.items()):
        for lado in (16, 32, 48):
            nombre = "iconos/%d_%d.png" % (idi, lado)
            with open(os.path.join(CARPETA, nombre), "wb") as f:
                f.write(dibujo(lado).png())
            ficheros.append(nombre)
    for idc, varios in ((221, False), (297, True)):
        nombre = "cursores/%d.png" % idc
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(puntero(varios).png())
        ficheros.append(nombre)
    with open(os.path.join(RAIZ, "widgets", "recursos.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
        for nombre in ficheros:
            f.write("  <file alias=\"%s\">recursos/%s</file>\n" % (nombre, nombre))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
