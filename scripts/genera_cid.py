#!/usr/bin/env python3
"""Writes the sample data of the CID merge tool (sclmerge) into
data/pruebas/sclmerge/, a folder the program does not scan:

- CIDs (SCL, 2003 namespace; complete SCL where the tool is meant to
  merge them, see scripts/scl_muestra.py) whose IED is typed with a sample
  profile's identifier: plain; with another maker's Private; merged before, with a
  foreign element among the maker's elements; the type differing in case;
  "Server" only in a second access point; no access point; no IED; with
  the SCL namespace on a prefix; not XML.
- variable maps of 1, 62, 63, 64 and 130 bytes;
- a compiled configuration (".cmp") for each sample configuration of
  data/configs, and the compact configuration file (".cpt") of each one
  whose profile is in the sample database, written from the compact file's
  layout here;
- the seeds of the fuzz target (fuzz/corpus/sclmerge/).

    python3 scripts/genera_cid.py

The output is checked in; run again after a change here. Every output is
the same bytes each run (fixed ZIP dates).
"""
import hashlib
import io
import os
import re
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scl_muestra  # noqa: E402

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIGS = os.path.join(RAIZ, "data", "configs")
PERFILES = os.path.join(RAIZ, "data", "programdata", "Vantor", "Setara-DataBase", "PerfilesProcome")
CARPETA = os.path.join(RAIZ, "data", "pruebas", "sclmerge")
CORPUS = os.path.join(RAIZ, "fuzz", "corpus", "sclmerge")
NS_SCL = "http://www.iec.ch/61850/2003/SCL"
NS_VANTOR = "vantor.example"
MODELO = "PDVF1000"


def seccion(texto, nombre):
    """The lines of a "[{name]" ... "[}name]" section, comments removed."""
    m = re.search(r"\[\{%s\]\r?\n(.*?)\[\}%s\]" % (nombre, nombre), texto, re.S)
    if not m:
        return None
    lineas = [l.split("#", 1)[0].strip() for l in m.group(1).splitlines()]
    return [l for l in lineas if l]


def perfil(modelo):
    """(identifier, checksums) of a sample profile, or None."""
    path = os.path.join(PERFILES, modelo + ".prp")
    if not os.path.exists(path):
        return None
    texto = open(path, "rb").read().decode("cp1252")
    # The header's third line holds the count and the checksums; comments
    # aside, it is the first line made only of numbers.
    cabecera = re.search(r"\[\{CABECERA\]\r?\n(.*?)\[\}CABECERA\]", texto, re.S).group(1).splitlines()
    campos = cabecera[2].replace(" ", "").split(",")
    checksums = [int(c, 0) for c in campos[1:1 + int(campos[0])]]
    ident = seccion(texto, "PROCOME30")[0].split(",")[0]
    return ident, checksums


def cabecera_cfg(cfp):
    """(identifier, version number, checksum) of a sample configuration."""
    texto = cfp.decode("cp1252")
    for linea in seccion(texto, "CFG_CABECERA") or []:
        m = re.match(r"^([^,]+),([^,]*),(\d+)$", linea.replace(" ", ""))
        if m:
            digitos = re.sub(r"\D", "", m.group(2))
            return m.group(1), int(digitos or "0") % 65536, int(m.group(3)) % 65536
    raise ValueError("configuration without identifier")


def compilado(nombre, cfp):
    """A compiled configuration stand-in: bytes derived from the ".cfp", a
    few hundred of them, different for every configuration."""
    datos = b""
    semilla = hashlib.sha256(nombre.encode() + cfp).digest()
    while len(datos) < 200 + semilla[0]:
        semilla = hashlib.sha256(semilla).digest()
        datos += semilla
    return datos[:200 + datos[0]]


def zip_con(nombre, contenido):
    salida = io.BytesIO()
    with zipfile.ZipFile(salida, "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo(nombre, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, contenido)
    return salida.getvalue()


def cpt(ident_perfil, checksums, cmp, ident_cfg, version, checksum, cfp):
    """A compact configuration file: profile name, checksums, the compiled
    block ('C') and the zipped block ('Z'), little-endian."""
    nombre = ident_perfil.encode("cp1252")
    datos = struct.pack("<I", len(nombre)) + nombre
    datos += struct.pack("<I", len(checksums)) + b"".join(struct.pack("<I", c) for c in checksums)
    bloque_c = struct.pack("<IH", len(cmp), sum(cmp) % 65536) + cmp
    datos += b"C" + struct.pack("<I", len(bloque_c)) + bloque_c
    archivo = zip_con("temp_1.dat", cfp)
    ident = ident_cfg.encode("cp1252")[:21].ljust(21, b"\0")
    bloque_z = struct.pack("<I", len(archivo) + 30) + ident + b"\0" + struct.pack("<HH", version, checksum) + archivo
    datos += b"Z" + struct.pack("<I", len(bloque_z)) + bloque_z
    return datos


def mapa(n):
    """n bytes; a map of 130 ends with 00 AB, the last chunk's two bytes."""
    datos = bytes((i * 37 + 11) & 0xFF for i in range(n))
    if n == 130:
        datos = datos[:128] + b"\x00\xab"
    return datos


def privado_vantor(modulo, **atributos):
    texto = ' '.join('vantor:%s="%s"' % (k, v) for k, v in atributos.items())
    return '<Private type="vantor:%s" vantor:Modulo="%s" %s/>' % (modulo, modulo, texto)


def scl(tipo, aps, ied=True, prefijo=""):
    """A CID: the IED typed tipo with the access points given as lists of
    children, then an IED of another model. Complete SCL (a Header, the
    subnetwork's access points, each server with its logical device, the
    data type templates) when the children are."""
    p = prefijo + ":" if prefijo else ""
    declaracion = ' xmlns%s="%s"' % (":" + prefijo if prefijo else "", NS_SCL)
    conectados = [("%s_1" % MODELO, "S%d" % (i + 1)) for i in range(len(aps))] if ied else []
    lineas = ['<?xml version="1.0" encoding="UTF-8"?>',
              '<%sSCL%s xmlns:vantor="%s" %s>' % (p, declaracion, NS_VANTOR, scl_muestra.EDICION),
              '  <%sHeader id="Subestacion_ejemplo" nameStructure="IEDName"/>' % p]
    lineas += ['  ' + l for l in scl_muestra.communication(conectados + [("OTRO_1", "S1")], p)]
    if ied:
        lineas.append('  <%sIED name="%s_1" type="%s" manufacturer="VANTOR" configVersion="1.05">' % (p, MODELO, tipo))
        lineas.append('    <%sServices/>' % p)
        for i, hijos in enumerate(aps):
            lineas.append('    <%sAccessPoint name="S%d">' % (p, i + 1))
            for h in hijos:
                if h == SERVER:
                    h = "\n".join(scl_muestra.server(p))
                else:
                    h = h.replace("<", "<" + p).replace("<" + p + "/", "</" + p)
                lineas += ['      ' + l for l in h.split("\n")]
            lineas.append('    </%sAccessPoint>' % p)
        lineas.append('  </%sIED>' % p)
    lineas += ['  <%sIED name="OTRO_1" type="LPDF7200" manufacturer="VANTOR">' % p,
               '    <%sAccessPoint name="S1">' % p]
    lineas += ['      ' + l for l in scl_muestra.server(p)]
    lineas += ['    </%sAccessPoint>' % p,
               '  </%sIED>' % p]
    lineas += ['  ' + l for l in scl_muestra.plantillas(p)]
    lineas.append('</%sSCL>' % p)
    return ("\n".join(lineas) + "\n").encode("utf-8")


# Stands for the access point's complete server (scl_muestra.server).
SERVER = "<Server/>"
OTRO_FABRICANTE = '<Private type="OTRO-Fabricante">Herramienta de otro fabricante 3.2</Private>'


def main():
    ficheros = {}
    for nombre in sorted(os.listdir(CONFIGS)):
        if not nombre.endswith(".cfp"):
            continue
        base = nombre[:-4]
        cfp = open(os.path.join(CONFIGS, nombre), "rb").read()
        cmp = compilado(base, cfp)
        ficheros[base + ".cmp"] = cmp
        datos_perfil = perfil(base[4:])
        if datos_perfil:
            ident_cfg, version, checksum = cabecera_cfg(cfp)
            ficheros[base + ".cpt"] = cpt(datos_perfil[0], datos_perfil[1], cmp, ident_cfg, version, checksum, cfp)
    for n in (1, 62, 63, 64, 130):
        ficheros["mapa_%d.bin" % n] = mapa(n)

    tipo = perfil(MODELO)[0]
    ficheros["plano.cid"] = scl(tipo, [[SERVER]])
    ficheros["otro_fabricante.cid"] = scl(tipo, [[OTRO_FABRICANTE, SERVER]])
    # An earlier merge's elements with another maker's Private among them
    # (the only element SCL allows between Privates), before the server.
    antes = [privado_vantor("Logica", name="CFG_VIEJA", version="0001"),
             privado_vantor("CPT", size="8"),
             privado_vantor("CFG", size="1", offset="0", Data="00"),
             OTRO_FABRICANTE,
             privado_vantor("MAP", size="1", offset="0", Data="FF"),
             SERVER]
    ficheros["fusionado_antes.cid"] = scl(tipo, [antes])
    ficheros["tipo_en_minusculas.cid"] = scl(tipo.lower(), [[SERVER]])
    ficheros["server_en_segundo_ap.cid"] = scl(tipo, [[OTRO_FABRICANTE], [SERVER]])
    ficheros["sin_accesspoint.cid"] = scl(tipo, [])
    ficheros["sin_ied.cid"] = scl(tipo, [], ied=False)
    ficheros["prefijo_scl.cid"] = scl(tipo, [[OTRO_FABRICANTE, SERVER]], prefijo="scl")
    ficheros["no_xml.cid"] = b"CID\x00\x01 que no es XML <SCL"

    os.makedirs(CARPETA, exist_ok=True)
    for nombre, datos in sorted(ficheros.items()):
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(datos)

    # Fuzz seeds: two 32-bit lengths (CPT, map), the CPT, the map, the CID.
    os.makedirs(CORPUS, exist_ok=True)
    semillas = {
        "plano": (ficheros["CFG_%s.cpt" % MODELO], ficheros["mapa_130.bin"], ficheros["plano.cid"]),
        "fusionado_antes": (ficheros["CFG_%s.cpt" % MODELO], ficheros["mapa_1.bin"], ficheros["fusionado_antes.cid"]),
        "prefijo": (ficheros["CFG_%s.cpt" % MODELO], ficheros["mapa_64.bin"], ficheros["prefijo_scl.cid"]),
        "segundo_ap": (ficheros["CFG_%s.cpt" % MODELO], ficheros["mapa_62.bin"], ficheros["server_en_segundo_ap.cid"]),
        "cpt_corto": (ficheros["CFG_%s.cpt" % MODELO][:40], ficheros["mapa_1.bin"], ficheros["plano.cid"]),
    }
    for nombre, (c, m, x) in semillas.items():
        with open(os.path.join(CORPUS, nombre), "wb") as f:
            f.write(struct.pack("<II", len(c), len(m)) + c + m + x)


if __name__ == "__main__":
    main()
