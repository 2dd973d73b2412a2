#!/usr/bin/env python3
"""Writes the template of the users file ("users.vq") that a first run
copies: the initial accounts of the INI template's [USUARIOS] section, each
of level 40, in the file's current version ('B': names scrambled, codes as
an 8-byte salt and 16 bytes of PBKDF2-HMAC-SHA256)."""
import configparser
import hashlib
import os
import struct

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARPETA = os.path.join(RAIZ, "data", "programdata", "Vantor", "Setara", "usrdocs", "ini")
VERSION = b"B"
CIFRADO = 0x1F
ITERACIONES = 100000
NIVEL_SUPERUSUARIO = 40


def registro(nombre, codigo):
    campo = bytes(b ^ CIFRADO for b in nombre.encode("cp1252")[:23]).ljust(24, b"\0")
    sal = os.urandom(8)
    clave = hashlib.pbkdf2_hmac("sha256", codigo.encode("utf-8"), sal, ITERACIONES, dklen=16)
    return campo + sal + clave + struct.pack("<i", NIVEL_SUPERUSUARIO)


def main():
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str
    ini.read(os.path.join(CARPETA, "meltrix.ini"), encoding="cp1252")
    cuentas = []
    n = 1
    while ini.has_option("USUARIOS", "usuario_inicial_%d" % n):
        cuentas.append((ini.get("USUARIOS", "usuario_inicial_%d" % n),
                        ini.get("USUARIOS", "codigo_inicial_%d" % n)))
        n += 1
    datos = VERSION + struct.pack("b", len(cuentas)) + b"".join(registro(a, b) for a, b in cuentas)
    with open(os.path.join(CARPETA, "users.vq"), "wb") as f:
        f.write(datos)


if __name__ == "__main__":
    main()
