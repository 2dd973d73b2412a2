#!/usr/bin/env python3
"""Writes the sample CID and TCF files of the import tests from a sample
configuration: the configuration zipped as the entry "temp_1.dat", carried
as hexadecimal text in "vantor_PRF" Private elements of the IED's access
point, in a CID (SCL XML) and in a TCF (a gzip-compressed container with the
SCL of the device and its description). The good files are complete SCL
(scripts/scl_muestra.py); beside them, one bad file per fault the import
must refuse.

    python3 data/genera_cid_tcf.py

The output is checked in (data/pruebas/cid_tcf/); run again after a change
here. Every output is the same bytes each run: fixed ZIP and gzip dates.
"""
import gzip
import io
import os
import re
import sys
import zipfile

DATOS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(DATOS), "scripts"))
import scl_muestra  # noqa: E402
CFP = os.path.join(DATOS, "configs", "CFG_PDVF1000.cfp")
# A model that accepts fileSET settings files, so that a settings file can be
# validated against the configuration of each good file.
CFP_FILESET = os.path.join(DATOS, "configs", "CFG_LPDF7200.cfp")
MODELO_FILESET = "LPDF7200"
CARPETA = os.path.join(DATOS, "pruebas", "cid_tcf")
MODELO = "PDVF1000"
NS_SCL = "http://www.iec.ch/61850/2003/SCL"
NS_VANTOR = "vantor.example"


def zip_con(nombre, contenido):
    salida = io.BytesIO()
    with zipfile.ZipFile(salida, "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo(nombre, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, contenido)
    return salida.getvalue()


def trozos(datos, tamanos):
    """The archive cut at the given sizes; the rest as one last chunk."""
    partes = []
    p = 0
    for t in tamanos:
        partes.append(datos[p:p + t])
        p += t
    if p < len(datos):
        partes.append(datos[p:])
    return partes


def private(datos, tamano=None, texto=None):
    tamano = len(datos) if tamano is None else tamano
    texto = datos.hex().upper() if texto is None else texto
    return ('<Private type="vantor_PRF" evantor:size="%d" evantor:Data="%s"/>' % (tamano, texto))


def otro_private():
    return '<Private type="vantor_INFO">Herramienta de configuraci\u00f3n 2.1</Private>'


def scl(hijos_ap, modelo=MODELO, cabecera=True, declara_vantor=True, basura_ied=False, otro="LPDF7200"):
    """An SCL document (without XML declaration) with one IED of another
    model first and then the IED of modelo whose access point holds
    hijos_ap (each a text of one or more lines). Complete SCL when the
    children are: a Header, the subnetwork's access points, each IED's
    server with its logical device and the data type templates; without
    cabecera it has no Header, with basura_ied the IED holds an element
    SCL does not know."""
    espacios = ' xmlns="%s"' % NS_SCL
    if declara_vantor:
        espacios += ' xmlns:evantor="%s"' % NS_VANTOR
    ied = "%s_1" % modelo
    lineas = ['<SCL%s %s>' % (espacios, scl_muestra.EDICION)]
    if cabecera:
        lineas.append('  <Header id="Subestacion_ejemplo" nameStructure="IEDName"/>')
    lineas += ['  ' + l for l in scl_muestra.communication([("OTRO_1", "S1"), (ied, "S1")])]
    lineas += [
        '  <IED name="OTRO_1" type="%s" manufacturer="VANTOR">' % otro,
        '    <AccessPoint name="S1">',
        '      ' + private(b"\x00\x01\x02"),
    ]
    lineas += ['      ' + l for l in scl_muestra.server()]
    lineas += [
        '    </AccessPoint>',
        '  </IED>',
        '  <IED name="%s" type="%s" manufacturer="VANTOR" configVersion="1.05">' % (ied, modelo),
        '    <Services/>',
    ]
    if basura_ied:
        lineas.append('    <Basura valor="1"/>')
    lineas.append('    <AccessPoint name="S1">')
    lineas += ['      ' + h.replace("\n", "\n      ") for h in hijos_ap]
    lineas += [
        '    </AccessPoint>',
        '  </IED>',
    ]
    lineas += ['  ' + l for l in scl_muestra.plantillas()]
    lineas.append('</SCL>')
    return "\n".join(lineas) + "\n"


def cid(texto_scl):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + texto_scl).encode("utf-8")


def contenedor(texto_scl, dispositivo, modelo=MODELO):
    # The maker's namespace is declared on the container's root only: the
    # SCL part saved alone must carry it along.
    scl_sin_vantor = texto_scl.replace(' xmlns:evantor="%s"' % NS_VANTOR, "")
    texto = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<TCF version="1.0" xmlns:evantor="%s">\n'
             '<file type="DPF" name="%s.dpf">\n%s\n</file>\n'
             '<file type="PrtCtrlConf" name="%s.cid">\n%s</file>\n'
             '</TCF>\n') % (NS_VANTOR, modelo, dispositivo, modelo, scl_sin_vantor)
    return texto.encode("utf-8")


def con_prefijo(texto_scl):
    """The same SCL with its namespace bound to the prefix "scl" on the
    container's root instead of being the SCL element's default."""
    texto = texto_scl.replace(' xmlns="%s"' % NS_SCL, "")
    return re.sub(r"<(/?)([A-Z][A-Za-z]*)", r"<\1scl:\2", texto)


def gz(datos):
    salida = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=salida, mtime=0) as g:
        g.write(datos)
    return salida.getvalue()


def dispositivo(modelo):
    return ('<device model="%s" version="1.05">\n'
            '  <description lang="es">Protecci\u00f3n de ejemplo</description>\n'
            '</device>') % modelo


DISPOSITIVO = dispositivo(MODELO)
DISPOSITIVO_MALO = ('<device model="%s" version="1.05">texto suelto'
                    '<description/></device>') % MODELO


def main():
    with open(CFP, "rb") as f:
        cfp = f.read()
    archivo = zip_con("temp_1.dat", cfp)
    assert len(archivo) > 256 + 100, "the sample needs a chunk of 256 bytes and more"
    partes = trozos(archivo, [256, 100])
    # The configuration's chunks with a Private of another kind among them,
    # and the access point's other children after them.
    bueno = [private(partes[0]), otro_private(), private(partes[1])]
    bueno += [private(p) for p in partes[2:]]
    servidor = "\n".join(scl_muestra.server())
    bueno.append(servidor)

    ficheros = {}
    ficheros[MODELO + ".cid"] = cid(scl(bueno))
    ficheros[MODELO + ".tcf"] = gz(contenedor(scl(bueno), DISPOSITIVO))
    # Both namespaces of the SCL part declared above it only.
    prefijos = contenedor(con_prefijo(scl(bueno)), DISPOSITIVO).replace(
        b"<TCF ", ('<TCF xmlns:scl="%s" ' % NS_SCL).encode("utf-8"), 1)
    ficheros[MODELO + "_prefijos.tcf"] = gz(prefijos)

    # One fault each.
    ficheros["otro_modelo.cid"] = cid(scl(bueno, modelo="PDVF2000"))
    # The walk over the chunks ends at the first other child: a Text before
    # them (valid SCL) leaves no archive; a Server before them, or another
    # element among them, is no valid SCL.
    ficheros["texto_primero.cid"] = cid(scl(['<Text>Configuraci\u00f3n de ejemplo</Text>'] + bueno))
    ficheros["server_primero.cid"] = cid(scl([servidor] + bueno[:-1]))
    ficheros["elemento_entre_trozos.cid"] = cid(scl(bueno[:1] + ['<LN lnClass="LPHD" inst="1" lnType="%s"/>' % scl_muestra.TIPO_LPHD] + bueno[1:]))
    ficheros["tamano_0.cid"] = cid(scl([private(partes[0]), private(b"", tamano=0, texto="")] + bueno[2:]))
    grande = archivo[:257]
    ficheros["tamano_257.cid"] = cid(scl([private(grande)] + [private(archivo[257:])]))
    ficheros["data_corto.cid"] = cid(scl([private(partes[0]),
                                          private(partes[1], texto=partes[1].hex().upper()[:-1])] + bueno[3:]))
    ficheros["scl_no_valido.cid"] = cid(scl(bueno, cabecera=False))
    ficheros["basura_en_ied.cid"] = cid(scl(bueno, basura_ied=True))
    ficheros["sin_temp_1.cid"] = cid(scl([private(p) for p in trozos(zip_con("otro.dat", cfp), [256, 256])]))
    ficheros["scl_no_valido.tcf"] = gz(contenedor(scl(bueno, cabecera=False), DISPOSITIVO))
    ficheros["dpf_no_valido.tcf"] = gz(contenedor(scl(bueno), DISPOSITIVO_MALO))
    ficheros["sin_gzip.tcf"] = contenedor(scl(bueno), DISPOSITIVO)

    # The good pair of the fileSET model, its other IED of another model.
    with open(CFP_FILESET, "rb") as f:
        archivo_fs = zip_con("temp_1.dat", f.read())
    # Chunks of 256 bytes at most, as the import takes them.
    bueno_fs = [private(archivo_fs[i:i + 256]) for i in range(0, len(archivo_fs), 256)]
    scl_fs = scl(bueno_fs, modelo=MODELO_FILESET, otro=MODELO)
    ficheros[MODELO_FILESET + ".cid"] = cid(scl_fs)
    ficheros[MODELO_FILESET + ".tcf"] = gz(contenedor(scl_fs, dispositivo(MODELO_FILESET), MODELO_FILESET))

    os.makedirs(CARPETA, exist_ok=True)
    for nombre, datos in sorted(ficheros.items()):
        with open(os.path.join(CARPETA, nombre), "wb") as f:
            f.write(datos)


if __name__ == "__main__":
    main()
