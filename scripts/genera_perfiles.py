#!/usr/bin/env python3
"""Writes the sample device profiles (".prp") of data/programdata/Vantor/Setara-DataBase/PerfilesProcome and the
large profile of data/bench from the profile file format, with a configuration file (".cfp") per sample in
data/configs and among the first-run templates (data/programdata/Vantor/Setara/usrdocs/configs, which a first run
copies into the user's configurations folder; bad ones, one fault each, in data/pruebas), the status synoptic of the full profile beside it, two
user curves (".crv") in data/curves and the records of the test relay's sample devices (data/rele/registros_*.txt,
and registros_vivo_LPDF7200.txt and oscilos_LPDF7200.txt for the live sample session), written from their profiles'
record forms.

The output is checked in; the build never runs this script. Run it again after
changing it:

    python3 scripts/genera_perfiles.py

Profiles are written as the program's Windows text files are: Windows-1252
with CR LF line ends. '@' stands for ',' inside an unquoted text.
"""

import math
import os
import re
import struct
import sys
import textwrap

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIR_PERFILES = os.path.join(RAIZ, "data", "programdata", "Vantor", "Setara-DataBase", "PerfilesProcome")
DIR_BENCH = os.path.join(RAIZ, "data", "bench")

# Setting, status and action type codes.
DBOOL, DBITS, DFLOAT, DFLOAT_CON_FAC, DBITSIMPLE, DFACTOR_DE_FLOAT = 0, 1, 3, 4, 5, 6
DFLOAT_CON_UNIDBIT, DFLOAT_CON_UNID3FASES, DFACTOR_DE_FLOAT_CON_SELECTOR = 7, 8, 9
DBYTEENUM, DWORDENUM, DDWORDENUM, DDWORDENUM_MED, DDWORDENUM_SEN, DDWORDENUM_RESET = 10, 11, 12, 13, 14, 15
DOS8XASCII, DHHMM00, DMASCS, DFLOAT_CON_FAC_RG_FIX = 16, 17, 20, 24
DEDS, DSDS, DLEDS, DSDSLEDS, DEDS8KVE = 30, 31, 32, 33, 34
DINT32, DDIR_IP, DDIR_MAC, DDIR_IP_ASCII, DDIR_IP_MASK, DDWORDENUM_CON_UNIDBIT = 43, 45, 46, 47, 48, 62

EBIT_BMP, EFLOAT, EBIT_TEXTO, EFECHA_HORA, EFECHA_HORA_MAXIM, EFLOAT_ANG360 = 50, 51, 52, 53, 54, 58
EENTERO, EENTERO_ENUM_TEXTO, EFLOAT_ANG_RE_IM, EFLOAT_ANG_ANG, EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM = 60, 61, 62, 63, 70, 91

A_BIT_ECO, A_CONT_CERO_ECO, A_TABLA_ACTIVA, A_SINCRONIZA, A_MANDO_LOGICO = 70, 71, 72, 73, 80


def num(x):
    """A number as the profile writes it: integers without a point."""
    if isinstance(x, float) and x.is_integer() and abs(x) < 1e15:
        return str(int(x))
    if isinstance(x, float):
        return repr(x)
    return str(x)


def lista(*campos):
    return ",".join(num(c) for c in campos)


# ---- tree model -----------------------------------------------------------------


class Ajuste:
    """One setting line and the lines of its descriptor."""

    def __init__(self, acro, texto, unids, tablas, tipo, cola, lineas=()):
        self.acro, self.texto, self.unids = acro, texto, unids
        self.tablas, self.tipo, self.cola, self.lineas = tablas, tipo, cola, list(lineas)

    def escribe(self, salida, sangria):
        linea = lista("AJUSTE", self.acro, self.texto, self.unids, self.tablas, self.tipo)
        if self.cola is not None:
            linea += "," + self.cola
        salida.append(sangria + linea)
        salida.extend(sangria + "  " + l for l in self.lineas)

    def ajustes(self):
        yield self


class GrupoAjustes:
    def __init__(self, acro, texto, hijos):
        self.acro, self.texto, self.hijos = acro, texto, list(hijos)

    def escribe(self, salida, sangria):
        salida.append(sangria + lista("GRUPOAJUSTES", self.acro, self.texto, len(self.hijos)))
        for h in self.hijos:
            h.escribe(salida, sangria + "  ")

    def ajustes(self):
        for h in self.hijos:
            yield from h.ajustes()

    def ajustes_con_grupo(self):
        """Each setting with the acronym of the group that holds it."""
        for h in self.hijos:
            if isinstance(h, GrupoAjustes):
                yield from h.ajustes_con_grupo()
            else:
                yield h, self.acro


class Estado:
    def __init__(self, acro, texto, unids, numero, tipo, cola=None):
        self.acro, self.texto, self.unids, self.numero, self.tipo, self.cola = acro, texto, unids, numero, tipo, cola

    def escribe(self, salida, sangria):
        linea = lista("ESTADO", self.acro, self.texto, self.unids, self.numero, self.tipo)
        if self.cola is not None:
            linea += "," + self.cola
        salida.append(sangria + linea)

    def estados(self):
        yield self


class GrupoEstado:
    def __init__(self, acro, texto, hijos, numero=0, concatenados=()):
        self.acro, self.texto, self.hijos, self.numero = acro, texto, list(hijos), numero
        self.concatenados = list(concatenados)  # (flag, setting acronym)

    def escribe(self, salida, sangria):
        linea = lista("GRUPOESTADO", self.acro, self.texto, self.numero, len(self.hijos))
        if self.concatenados:
            linea += "," + lista(len(self.concatenados))
            for marca, acro in self.concatenados:
                linea += "," + lista(marca, acro)
        salida.append(sangria + linea)
        for h in self.hijos:
            h.escribe(salida, sangria + "  ")

    def estados(self):
        for h in self.hijos:
            yield from h.estados()


class Accion:
    def __init__(self, acro, tipo, cola, lineas=()):
        self.acro, self.tipo, self.cola, self.lineas = acro, tipo, cola, list(lineas)

    def escribe(self, salida, sangria):
        salida.append(sangria + lista("ACCION", self.acro, self.tipo) + "," + self.cola)
        salida.extend(sangria + "  " + l for l in self.lineas)

    def acciones(self):
        yield self


class GrupoAcciones:
    def __init__(self, acro, texto, hijos, numero=0):
        self.acro, self.texto, self.hijos, self.numero = acro, texto, list(hijos), numero

    def escribe(self, salida, sangria):
        salida.append(sangria + lista("GRUPOACCIONES", self.acro, self.texto, self.numero, len(self.hijos)))
        for h in self.hijos:
            h.escribe(salida, sangria + "  ")

    def acciones(self):
        for h in self.hijos:
            yield from h.acciones()


# ---- setting descriptors ----------------------------------------------------------


def d_bool(acro, texto, tablas, t0, t1, defecto, tipo=DBOOL):
    return Ajuste(acro, texto, "", tablas, tipo, lista(t0, t1, defecto))


def d_bitsimple(acro, texto, tablas, t0, t1, defecto):
    return d_bool(acro, texto, tablas, t0, t1, defecto, DBITSIMPLE)


def d_bits(acro, texto, tablas, num_bytes, bits):
    """bits: (bit, text, text of 0, text of 1, default)."""
    return Ajuste(acro, texto, "", tablas, DBITS, lista(num_bytes, len(bits)), [lista(*b) for b in bits])


def d_float(acro, texto, unids, tablas, inf, sup, paso, defecto, atributos=None, tipo=DFLOAT):
    cola = lista(inf, sup, paso, defecto)
    if atributos is not None:
        cola += "," + atributos
    return Ajuste(acro, texto, unids, tablas, tipo, cola)


def d_factor(acro, texto, unids, tablas, inf, sup, paso, defecto, atributos=None):
    return d_float(acro, texto, unids, tablas, inf, sup, paso, defecto, atributos, DFACTOR_DE_FLOAT)


def d_float_fac(acro, texto, unids, tablas, inf, sup, paso, defecto, factor, facs=None, rangos=None,
                atributos=None, tipo=DFLOAT_CON_FAC):
    cola = lista(inf, sup, paso, defecto, factor)
    if facs is not None or rangos is not None or atributos is not None:
        facs = facs or []
        cola += "," + lista(len(facs), *facs)
        if rangos is not None or atributos is not None:
            rangos = rangos or []
            cola += "," + lista(len(rangos), *rangos)
            if atributos is not None:
                assert not rangos, "no attributes after range settings"
                cola += "," + atributos
    return Ajuste(acro, texto, unids, tablas, tipo, cola)


def d_float_unidbit(acro, texto, tablas, lim0, lim1, unid0, unid1, selector):
    return Ajuste(acro, texto, "UNIDBIT", tablas, DFLOAT_CON_UNIDBIT, lista(*lim0, *lim1, unid0, unid1, selector))


def d_float_unid3fases(acro, texto, tablas, lim0, lim1, unid0, unid1, base_fases, base_num):
    return Ajuste(acro, texto, "UNIDBIT", tablas, DFLOAT_CON_UNID3FASES,
                  lista(*lim0, *lim1, unid0, unid1, base_fases, base_num))


def d_selector(acro, texto, unids, tablas, inf, sup, paso, defecto, selector, pares):
    campos = [inf, sup, paso, defecto, selector, len(pares)]
    for valor, factor in pares:
        campos += [valor, factor]
    return Ajuste(acro, texto, unids, tablas, DFACTOR_DE_FLOAT_CON_SELECTOR, lista(*campos))


def d_enum(acro, texto, tablas, defecto, opciones, tipo=DBYTEENUM, unids=""):
    return Ajuste(acro, texto, unids, tablas, tipo, lista(defecto, len(opciones)), [lista(v, t) for v, t in opciones])


def d_enum_med(acro, texto, tablas, clases, defecto):
    return Ajuste(acro, texto, "", tablas, DDWORDENUM_MED, lista(clases, defecto))


def d_enum_sen(acro, texto, tablas, clases1, clases2, defecto):
    return Ajuste(acro, texto, "", tablas, DDWORDENUM_SEN, lista(clases1, clases2, defecto))


def d_enum_unidbit(acro, texto, tablas, def0, def1, ops0, ops1, unid0, unid1, selector):
    lineas = [lista(v, t) for v, t in ops0] + [lista(v, t) for v, t in ops1]
    return Ajuste(acro, texto, "UNIDBIT", tablas, DDWORDENUM_CON_UNIDBIT,
                  lista(def0, def1, len(ops0), len(ops1), unid0, unid1, selector), lineas)


def d_texto(acro, texto, tablas, longitud, defecto=None):
    cola = lista(longitud) if defecto is None else lista(longitud, defecto)
    return Ajuste(acro, texto, "", tablas, DOS8XASCII, cola)


def d_hora(acro, texto, tablas, hora):
    return Ajuste(acro, texto, "hh:mm", tablas, DHHMM00, hora)


def d_mascaras(acro, texto, tablas, mascaras):
    """mascaras: (number, text, [(bit, text)])."""
    lineas = []
    for numero, nombre, bits in mascaras:
        lineas.append(lista(numero, nombre, len(bits)))
        lineas.extend(lista(b, t) for b, t in bits)
    return Ajuste(acro, texto, "", tablas, DMASCS, lista(len(mascaras)), lineas)


def d_eds(acro, texto, tablas, grupos, maximo, elementos):
    """elementos: (number, text, value)."""
    return Ajuste(acro, texto, "", tablas, DEDS, lista(len(grupos), *grupos, maximo, len(elementos)),
                  [lista(*e) for e in elementos])


def d_leds(acro, texto, tablas, textos, num_or, num_and):
    return Ajuste(acro, texto, "", tablas, DLEDS, lista(len(textos), num_or, num_and), [lista(t) for t in textos])


def d_sdsleds(acro, texto, tablas, grupos_sds, salidas, grupos_leds, leds):
    cola = lista(len(grupos_sds), *grupos_sds, len(salidas), len(grupos_leds), *grupos_leds, len(leds))
    return Ajuste(acro, texto, "", tablas, DSDSLEDS, cola, [lista(*s) for s in salidas] + [lista(*l) for l in leds])


def d_eds8kve(acro, texto, tablas, grupos, elementos):
    return Ajuste(acro, texto, "", tablas, DEDS8KVE, lista(len(grupos), *grupos, len(elementos)),
                  [lista(*e) for e in elementos])


def d_int32(acro, texto, unids, tablas, inf, sup, paso, defecto):
    return Ajuste(acro, texto, unids, tablas, DINT32, lista(inf, sup, paso, defecto))


def d_ip(acro, texto, tablas, direccion, tipo=DDIR_IP):
    return Ajuste(acro, texto, "", tablas, tipo, direccion)


def d_mac(acro, texto, tablas, defecto, minimo=None, maximo=None):
    cola = defecto if minimo is None else lista(defecto, minimo, maximo)
    return Ajuste(acro, texto, "", tablas, DDIR_MAC, cola)


# ---- status and action tails ------------------------------------------------------


def e_bmp(acro, texto, bmp0=0, bmp1=1, numero=0):
    return Estado(acro, texto, "", numero, EBIT_BMP, lista(bmp0, bmp1))


def e_texto(acro, texto, numero=0):
    return Estado(acro, texto, "", numero, EBIT_TEXTO)


def e_fecha(acro, texto, tipo=EFECHA_HORA):
    return Estado(acro, texto, "", 0, tipo)


def e_float(acro, texto, unids, factor, decs, tipo=EFLOAT, unidad=None, numero=0):
    cola = lista(factor, decs)
    if unidad is not None:
        cola += "," + unidad
    return Estado(acro, texto, unids, numero, tipo, cola)


def e_entero(acro, texto, unids, factor, decs, unidad=None):
    cola = lista(factor, decs)
    if unidad is not None:
        cola += "," + unidad
    return Estado(acro, texto, unids, 0, EENTERO, cola)


def e_enum_texto(acro, texto, pares):
    campos = [len(pares)]
    for v, t in pares:
        campos += [v, t]
    return Estado(acro, texto, "", 0, EENTERO_ENUM_TEXTO, lista(*campos))


def e_re_im(acro, texto, unids, ref, re, im, decs):
    return Estado(acro, texto, unids, 0, EFLOAT_ANG_RE_IM, lista(ref, re, im, decs, unids))


def e_ang_ang(acro, texto, ref, decs):
    return Estado(acro, texto, "º", 0, EFLOAT_ANG_ANG, lista(ref, decs, "º"))


def e_fac_rts(acro, texto, unids, factor, facs, divs, decs):
    return Estado(acro, texto, unids, 0, EFLOAT_FAC_RTS,
                  lista(factor, len(facs), *facs, len(divs), *divs, decs, unids))


def e_fac_enum(acro, texto, unids, factor, selector, matriz, decs):
    campos = [factor, selector, len(matriz), len(matriz[0])]
    for fila in matriz:
        campos += fila
    campos += [decs, unids]
    return Estado(acro, texto, unids, 0, EFLOAT_FAC_ENUM, lista(*campos))


def a_bit_eco(acro, ref, texto, t1, t0, numero=0):
    return Accion(acro, A_BIT_ECO, lista(ref, texto, "", numero, t1, t0))


def a_cont_cero(acro, ref, texto, unids, t, numero=0):
    return Accion(acro, A_CONT_CERO_ECO, lista(ref, texto, unids, numero, t))


def a_tabla_activa(acro, ref, texto):
    accion = Accion(acro, A_TABLA_ACTIVA, lista(ref, texto, "", 0))
    # The protocol part names the active table's echo by this acronym.
    accion.eco = ref
    return accion


def a_sincroniza(acro, ref, texto):
    return Accion(acro, A_SINCRONIZA, lista(ref, texto, "", 0))


def a_mando(acro, ref, mandos):
    """mandos: (acronym, text, value)."""
    a = Accion(acro, A_MANDO_LOGICO, lista(ref, len(mandos)), [lista(*m) for m in mandos])
    # The device is sent the chosen option's acronym: each is an order of its own.
    a.opciones = [m[0] for m in mandos]
    return a


# ---- common option lists ------------------------------------------------------------

SI_NO = [(0, "No"), (1, "Sí")]
CURVAS = [(0, "Tiempo fijo"), (1, "Inversa IEC"), (2, "Muy inversa IEC"), (3, "Extremadamente inversa IEC"),
          (4, "Inversa ANSI"), (5, "Muy inversa ANSI"), (6, "Curva de usuario")]
DIRECCION = [(0, "No direccional"), (1, "Adelante"), (2, "Atrás")]
MODO_REENGANCHE = [(0, "Fuera de servicio"), (1, "Monofásico"), (2, "Trifásico"), (3, "Mono y trifásico")]


# ---- profile blocks -------------------------------------------------------------------


# The lowest program version (major * 100 + minor) the samples ask for: the
# program (2.14) opens them.
VERSION_MINIMA = 200


class Perfil:
    """Everything a sample profile holds; blocks are written in file order."""

    def __init__(self, nombre, identificador, n_tablas, descripcion):
        self.nombre, self.identificador, self.n_tablas, self.descripcion = nombre, identificador, n_tablas, descripcion
        self.version = VERSION_MINIMA
        self.checksums = []
        self.opciones = []
        # The rows of the device's configuration panel: configuration, user
        # curve, language.
        self.con_configuracion, self.con_curva, self.con_idiomas = True, False, False
        self.estado = None
        self.ajustes = None
        self.acciones = None
        self.tipos_sucesos = [1, 2, 3]
        self.pares_seniales = [(1, 2)]
        # The device's numbers of its first user signal and magnitude (its
        # communication bases); 0 when the device gives none.
        self.bases_com = (0, 0)
        self.lista_seniales = [5]
        self.canales = []
        self.datos_tabulados = []
        self.seniales = []
        self.magnitudes = []
        self.mandos = []
        self.rangos_unidades = []
        self.concatenados = []
        self.fileset = []
        # Magnitude identifiers other than identificador_magnitud's.
        self.identificadores_mag = {}
        # Names of signals (universal number, text) its configurations carry.
        self.nombres_seniales = []
        # The texts of the device's own events, magnitudes and signals (each
        # a list of (universal number, text)) that its sample configuration
        # carries besides the user ones; None: the user ones alone.
        self.textos_configuracion = None
        self.relacionados = []
        self.textos = None
        self.reset_ms = 20
        # Settings groups of the tree placed in a set and group of their own:
        # group acronym -> (set, group). The others go to set 1 (no tables) or
        # 2 (tables) in groups of 64 numbered from 1.
        self.ubicaciones = {}
        # Logic and input/output configuration items of the protocol part alone
        # (not in the settings tree): (name, local type, device type, kind,
        # ASDU to read, ASDU to send, logic identifier).
        self.items_logica = []
        # Places of a set group and of the state image that no element of the
        # tree names (the device's own data), by the acronym they come before:
        # acronym -> device types.
        self.huecos_orden = {}
        self.huecos_estado = {}
        # The state elements in the order of the state image when it is not
        # the tree's: their acronyms, every one.
        self.orden_imagen_estado = []
        # The record part of the protocol block (Registros); None: the basic one.
        self.registros = None
        # Oscillography entries besides "OSCILOS": (name, list kind, record kind).
        self.oscilos = []
        # The profile declares synchrophasors (IEEE C37.118 frames).
        self.sincrofasores = False
        # State items of the protocol part for the user states a device
        # configuration brings (not in the profile's tree): (name, local type,
        # device type), read in a state block of their own.
        self.estados_usuario = []
        # The tree's states after the first n are read in a block of their
        # own (INF 4), so that the blocks of the earlier ones keep their
        # lengths; None: every state in the first block.
        self.estados_primer_bloque = None
        # Phasors read as their two halves (items of their own), as the
        # status list asks them; else one item of the phasor, its halves
        # being states of the tree.
        self.fasores_por_mitades = False

    # "CABECERA": two free texts, the compatible checksums, key lines.
    def bloque_cabecera(self):
        l = ["[{CABECERA]", self.descripcion, "Generado por scripts/genera_perfiles.py"]
        if self.checksums:
            l.append(lista(len(self.checksums), *self.checksums))
        else:
            l.append("0")
        l.extend(self.opciones)
        l.append("[}CABECERA]")
        return l

    def bloque_61850(self):
        l = ["[{61850.%d]" % self.version, "# modelo, tablas de ajustes, identificador",
             lista(self.nombre, self.n_tablas, self.identificador)]
        for raiz, sin in ((self.estado, "SINESTADO,"), (self.ajustes, "SINAJUSTES,"), (self.acciones, "SINACCIONES,")):
            if raiz is None:
                l.append(sin)
            else:
                raiz.escribe(l, "")
        l += ["CONSUCESOS,SUCESOS", "CONFALTAS,FALTAS", "# magnitudes del tipo de falta y de disparo",
              "100,101", "CONTIPOSUCESOS", str(len(self.tipos_sucesos))]
        l += [str(s) for s in self.tipos_sucesos]
        l += ["CONTIPOSENIALES", str(len(self.pares_seniales))]
        l += [lista(a, b) for a, b in self.pares_seniales]
        l += [str(len(self.lista_seniales))] + [str(s) for s in self.lista_seniales]
        l += ["CONHISTORICOS,HISTORICOS"]
        # The device is asked for its records by the kind's name.
        tipo_oscilos = self.oscilos[0][0] if self.oscilos else "Oscilografía"
        if self.canales:
            l += ["CONOSCILOSSEF,%s" % tipo_oscilos, str(len(self.canales))]
            l += [lista(*c) for c in self.canales]
        else:
            l += ["CONOSCILOS,%s" % tipo_oscilos]
        l += ["CONCONFIGURACION" if self.con_configuracion else "SINCONFIGURACION",
              "CONCURVADEUSUARIO" if self.con_curva else "SINCURVADEUSUARIO", "CONRELTRANSF",
              "CONIDIOMAS" if self.con_idiomas else "SINIDIOMAS", "CONENVIOOSCILOS,Envío de oscilos"]
        if self.datos_tabulados:
            l.append(lista("CONDATOSTABULADOS", len(self.datos_tabulados)))
            for acro, texto, _inf, orden, elems in self.datos_tabulados:
                l.append(lista(acro, texto, len(elems), orden))
                for e_acro, corto, largo, _local, _remoto, tipo in elems:
                    l.append(lista(e_acro, corto, largo, e_acro, tipo))
        else:
            l.append("SINDATOSTABULADOS")
        l += ["CONSINCROFASORES" if self.sincrofasores else "SINSINCROFASORES", "HMICHARSUPPORT,1", lista("IEDRESETWAITMS", self.reset_ms), "[}61850]"]
        return l

    def acepta_fileset(self):
        return "accept-fileSET: yes" in self.opciones

    def bloque_recursos(self, fileset=None):
        # A profile that accepts fileSet files names each signal and magnitude
        # as the CID tool does (acronimo_senial, identificador_magnitud); so
        # do the configurations of its devices.
        fileset = self.acepta_fileset() if fileset is None else fileset
        l = ["[{CFG_RECURSOS]", "# señales: univ.,part.,conexión,nivel,clase[,...]", str(len(self.seniales))]
        for s in self.seniales:
            if fileset and len(s) == 5 and s[4] not in ("A", "D"):
                s = s + (acronimo_senial(s[0]),)
            l.append(lista(*s))
        l += ["# magnitudes: univ.,part.,tipo,unidad,factor,mod/arg,fase,decimales,opciones" +
              (",identificador" if fileset else ""), str(len(self.magnitudes))]
        for univ, part, tipo, unid, factor, modarg, fase, decs, ops in self.magnitudes:
            campos = [univ, part, tipo, unid, factor, modarg, fase, decs, len(ops)]
            if fileset:
                campos.append(self.identificadores_mag.get(univ, identificador_magnitud(univ)))
            l.append(lista(*campos))
            l.extend(lista(v, t) for v, t in ops)
        l += ["%d,0" % self.bases_com[0], "%d,0" % self.bases_com[1], "# mandos", str(len(self.mandos))]
        for acro, texto, opciones, estados in self.mandos:
            l += [lista(acro, texto), str(len(opciones))] + opciones
            l.append(str(len(estados)))
            l.extend(lista(t, m, v) for t, m, v in estados)
        l += ["# rangos de unidades", str(len(self.rangos_unidades))]
        for rangos in self.rangos_unidades:
            l.append(str(len(rangos)))
            l.extend(lista(*r) for r in rangos)
        l += ["# unidades sustituidas", "0", "[}CFG_RECURSOS]"]
        return l

    def bloque_concatenados(self):
        l = ["[{ESTADOS_CONCATENADOS]", str(len(self.concatenados))]
        for acro, ajustes in self.concatenados:
            linea = lista(acro, len(ajustes))
            for marca, aju in ajustes:
                linea += "," + lista(marca, aju)
            l.append(linea)
        return l + ["[}ESTADOS_CONCATENADOS]"]

    def bloque_fileset(self):
        l = ["[{FILESET]", str(len(self.fileset))]
        l += [lista(*e) for e in self.fileset]
        return l + ["[}FILESET]"]

    def bloque_relacionados(self):
        l = ["[{RelatedSettingsValidationFns]", str(len(self.relacionados))]
        l += [lista(n, len(a), *a) for n, a in self.relacionados]
        return l + ["[}RelatedSettingsValidationFns]"]

    def bloque_textos(self):
        textos, mags, sucesos, unidades, seniales = self.textos
        l = ["[{TEXTOS]", "# textos de datos", str(len(textos))]
        l += [lista(i + 1, a, b) for i, (a, b) in enumerate(textos)]
        l += ["# magnitudes", str(len(mags))] + [lista(n, i + 1, t) for i, (n, t) in enumerate(mags)]
        l += ["# sucesos", str(len(sucesos))] + [lista(n, i + 1, t) for i, (n, t) in enumerate(sucesos)]
        l += ["# unidades", str(len(unidades))] + [lista(n, 0, t) for n, t in unidades]
        l += ["# señales", str(len(seniales))] + [lista(*s) for s in seniales]
        return l + ["[}TEXTOS]"]

    # The protocol part: settings sets, state types, record forms and the
    # device items, all named after the profile's own elements.
    def conjuntos_protocolo(self):
        """The settings sets: set number -> [(group, rows)], a row (setting or
        None for a gap, local type, device type) at its place in the group."""
        por_defecto = {}
        propios = {}
        for a, grupo in (self.ajustes.ajustes_con_grupo() if self.ajustes else []):
            if tipos_protocolo(a)[2]:
                continue
            if grupo in self.ubicaciones:
                propios.setdefault(self.ubicaciones[grupo], []).append(a)
            else:
                por_defecto.setdefault(2 if a.tablas else 1, []).append(a)
        conjuntos = {}
        for numero, lista_aj in por_defecto.items():
            conjuntos[numero] = [(g, lista_aj[i:i + 64]) for g, i in enumerate(range(0, len(lista_aj), 64), 1)]
        for (numero, g), lista_aj in sorted(propios.items()):
            assert all(g != otro for otro, _ in conjuntos.get(numero, [])), "grupo %d del conjunto %d repetido" % (g, numero)
            conjuntos.setdefault(numero, []).append((g, lista_aj))
        filas_conjuntos = {}
        for numero, grupos in conjuntos.items():
            for g, grupo in grupos:
                filas = []
                for a in grupo:
                    filas += [(None, None, r) for r in self.huecos_orden.get(a.acro, [])]
                    filas.append((a,) + tipos_protocolo(a)[:2])
                filas_conjuntos.setdefault(numero, []).append((g, filas))
        return filas_conjuntos

    def bloque_procome(self):
        ajustes = list(self.ajustes.ajustes()) if self.ajustes else []
        estados = list(self.estado.estados()) if self.estado else []
        acciones = list(self.acciones.acciones()) if self.acciones else []
        # Logic settings travel in their own blocks, never inside a set; the
        # device numbers them with the logic identifiers it knows.
        logicas = [a for a in ajustes if tipos_protocolo(a)[2]]
        conjuntos = self.conjuntos_protocolo()
        l = ["[{PROCOME30]", lista(self.identificador, self.nombre), "# conjuntos de ajustes", str(len(conjuntos))]
        items = []
        for numero, grupos in sorted(conjuntos.items()):
            l += [str(numero), str(len(grupos))]
            for g, filas in grupos:
                # One unit a group, numbered from 0.
                l += [str(g), "1", str(len(filas))]
                for orden, (a, local, remoto) in enumerate(filas):
                    l.append(remoto)
                    # Each setting has its own entry in the set: it starts at place 0 of it.
                    if a is not None:
                        items.append('"%s",%s,%s,TPAJNORMAL,0,0,%d,%d,0,%d,0x0000,NULL,""'
                                     % (a.acro, local, remoto, numero, g, orden))
        # A logic block's identifier says its kind: the programs of cells (0
        # inputs, 1 outputs, 2 and 3 LEDs) hold the model's cell arrays, the
        # configuration blocks (raw octets) its compact logic records: the
        # inputs of each card position from 288 and its outputs and LEDs from
        # 320 (read by ASDU 181, sent by 182), the KVE input logic at 17 (read
        # by 155, sent by 156), then from 256. Each logic setting takes the
        # next free one of its own kind; a device has no block for further
        # settings of a kind, and they stay without a protocol item.
        libres = {"EDIG": [0], "SDIG": [1], "LEDS": [2, 3], DEDS: list(range(288, 320)),
                  DSDSLEDS: list(range(320, 352)), DEDS8KVE: [17] + list(range(256, 288))}
        for a in logicas:
            local, remoto, _ = tipos_protocolo(a)
            clase = local if remoto == "LOGICA" else a.tipo
            if not libres[clase]:
                continue
            ident = libres[clase].pop(0)
            if remoto == "LOGICA":
                items.append('"%s",%s,%s,TPAJLOGICA,0,0,%d' % (a.acro, local, remoto, ident))
            else:
                # A card position's inputs change only after the user confirms
                # the device's front-panel option.
                tipo = "TPAJLOGICACONAVISO" if a.tipo == DEDS else "TPAJLOGICA"
                lectura = 155 if ident == 17 else 181
                items.append('"%s",%s,%s,%s,%d,%d,%d' % (a.acro, local, remoto, tipo, lectura, lectura + 1, ident))
        items += ['"%s",%s,%s,%s,%d,%d,%d' % i for i in self.items_logica]
        # One state element type a state element: element i is at the sum of the
        # sizes of the elements before it in the state image.
        tipos_estado = []
        nombres = []
        if self.orden_imagen_estado:
            assert sorted(self.orden_imagen_estado) == sorted(e.acro for e in estados)
            estados = sorted(estados, key=lambda e: self.orden_imagen_estado.index(e.acro))
        corte = None
        for k, e in enumerate(estados):
            if k == self.estados_primer_bloque:
                corte = len(tipos_estado)
            tipos_estado += [("INT", r) for r in self.huecos_estado.get(e.acro, [])]
            nombres += [None] * len(self.huecos_estado.get(e.acro, []))
            if e.tipo == EFLOAT_ANG_RE_IM and self.fasores_por_mitades:
                # A phasor is read as its two halves, each an item of its own.
                _ref, re, im = e.cola.split(",")[:3]
                tipos_estado += [("INT", "SI16"), ("INT", "SI16")]
                nombres += [re, im]
                continue
            tipos_estado.append(tipos_estado_protocolo(e))
            nombres.append(e.acro)
        tam_arbol = len(tipos_estado) if corte is None else corte
        fin_arbol = len(tipos_estado)
        # The echoes the actions name that the state does not hold come after
        # the state's elements, in a block of their own: the state's blocks
        # keep their lengths.
        ecos = ecos_acciones(acciones, self.mandos, {e.acro for e in estados})
        tipos_estado += [(local, remoto) for _e, local, remoto in ecos]
        tipos_estado += [(local, remoto) for _e, local, remoto in self.estados_usuario]
        l += ["# tipos de elementos de estado", str(len(tipos_estado))] + [remoto for _l, remoto in tipos_estado]
        registros = self.registros or registros_basicos(self.tipos_sucesos)
        l += registros.formas()
        l += ["# ajustes del equipo", str(len(items))] + items
        # The active table's echo is a state item of its own, read by ASDU 69
        # and not a slice of the state image.
        ecos_tabla = [a.eco for a in acciones if a.tipo == A_TABLA_ACTIVA]
        l += ["# estados del equipo", str(len(tipos_estado) - nombres.count(None) + len(ecos_tabla))]
        nombres += [e for e, _l, _r in ecos] + [e for e, _l, _r in self.estados_usuario]
        for i, (acro, (local, remoto)) in enumerate(zip(nombres, tipos_estado)):
            if acro is not None:
                l.append('"%s",%s,%s,TPESNORMAL,%d,%d,0x0000,NULL,"%s"' % (acro, local, remoto, i, i, acro))
        for i, eco in enumerate(ecos_tabla, len(tipos_estado)):
            l.append('"%s",INT,UI8,TPESTABLA,%d,NULL,"%s"' % (eco, i, eco))
        ordenes = [a for a in acciones if a.tipo != A_TABLA_ACTIVA]
        tablas = [a for a in acciones if a.tipo == A_TABLA_ACTIVA]
        opciones = []
        for a in ordenes:
            opciones += [o for o in getattr(a, "opciones", []) if o not in opciones]
        l += ["# órdenes", str(len(ordenes) + len(opciones) + len(tablas))]
        # Orders go by ASDU 120, each with its own INF from 20 on, the options
        # of the logic commands after the actions; the clock by ASDU 6; the
        # change of the active table by ASDU 68.
        for i, a in enumerate(ordenes):
            if a.tipo == A_SINCRONIZA:
                l.append('"%s",HORA,CP56TIME2A,TPORHORA,6,NULL,""' % a.acro)
            else:
                l.append('"%s",BIT,BOL,TPORNORMAL,120,%d,NULL,"%s"' % (a.acro, 20 + i, a.acro))
        for i, o in enumerate(opciones, 20 + len(ordenes)):
            l.append('"%s",BIT,BOL,TPORNORMAL,120,%d,NULL,"%s"' % (o, i, o))
        for a in tablas:
            l.append('"%s",INT,UI8,TPORTABLA,68,NULL,""' % a.acro)
        l += registros.tipos()
        l += ["# oscilos", str(1 + len(self.oscilos)), '"OSCILOS"'] + ['"%s",%d,%d' % o for o in self.oscilos]
        l += ["# datos tabulados", str(len(self.datos_tabulados))]
        for acro, _texto, inf, _orden, elems in self.datos_tabulados:
            l.append(lista(acro, inf, len(elems)))
            posicion = 0
            for e_acro, _c, _l, local, remoto, _tipo in elems:
                l.append(lista(e_acro, local, remoto, posicion))
                posicion += {"CP56TIME2A": 7, "UI16": 2, "UI32": 4, "R32IEEESTD754": 4}[remoto]
        l.append("[}PROCOME30]")
        l += ["[{INFOP30]", "0", str(len(estados))] + [lista(0x100 + i, i) for i in range(len(estados))]
        # The whole state image in one ASDU 225 block, the echoes in a second
        # one (INF 2).
        les = sum(TAM_TIPO_ESTADO[remoto] for _l, remoto in tipos_estado[:tam_arbol])
        bloques = ["225,20,160,0,1,0,%d,0,0" % max(1, les)]
        if fin_arbol > tam_arbol:
            bloques.append("225,20,160,4,1,0,%d,0,0" %
                           sum(TAM_TIPO_ESTADO[remoto] for _l, remoto in tipos_estado[tam_arbol:fin_arbol]))
        if ecos:
            bloques.append("225,20,160,2,1,0,%d,0,0" % sum(TAM_TIPO_ESTADO[remoto] for _e, _l, remoto in ecos))
        if self.estados_usuario:
            bloques.append("225,20,160,3,1,0,%d,0,0" %
                           sum(TAM_TIPO_ESTADO[remoto] for _e, _l, remoto in self.estados_usuario))
        l += ["[}INFOP30]", "[{INFOESTADOP30]", str(len(bloques))] + bloques + ["[}INFOESTADOP30]"]
        return l

    def texto(self):
        l = ["# Perfil de equipo %s (%s)" % (self.nombre, self.descripcion), ""]
        l += self.bloque_cabecera() + [""] + self.bloque_61850() + [""] + self.bloque_recursos() + [""]
        if self.concatenados:
            l += self.bloque_concatenados() + [""]
        if self.fileset:
            l += self.bloque_fileset() + [""]
        if self.relacionados:
            l += self.bloque_relacionados() + [""]
        if self.textos:
            l += self.bloque_textos() + [""]
        l += self.bloque_procome()
        return "\r\n".join(l) + "\r\n"



TAM_TIPO_ESTADO = {"BOL": 1, "UI16": 2, "SI16": 2, "R32IEEESTD754": 4, "CP56TIME2A": 7, "BS32ARRAY": 4}


def tam_logica_compacta(a):
    """Octets of the communication form of a compact logic setting: a byte a
    logical input and two more (DEDS), 20 an output group and 12 a LED group
    (DSDSLEDS), nine 16-bit words an input (DEDS8KVE)."""
    c = [int(x) for x in a.cola.split(",")]
    if a.tipo == DEDS:
        return c[c[0] + 1] + 2
    if a.tipo == DSDSLEDS:
        return 20 * c[0] + 12 * c[c[0] + 2]
    return 18 * c[0]


def tipos_protocolo(a):
    """Local and device data types of a setting, and whether it is logic.

    The local form is the model's communication form: its size is the one the
    model hands over for the setting (a text one byte more, for its end)."""
    t = a.tipo
    if t == DLEDS:
        return "LEDS", "LOGICA", True
    if t in (DEDS, DSDSLEDS, DEDS8KVE):
        n = "BYTE%dARRAY" % tam_logica_compacta(a)
        return n, n, True
    if t in (DBOOL, DBITSIMPLE):
        return "BIT", "BOL", False
    if t in (DFLOAT, DFLOAT_CON_FAC, DFACTOR_DE_FLOAT, DFLOAT_CON_UNIDBIT, DFLOAT_CON_UNID3FASES,
             DFACTOR_DE_FLOAT_CON_SELECTOR, DFLOAT_CON_FAC_RG_FIX):
        return "FLOAT", "R32IEEESTD754", False
    if t == DBYTEENUM:
        return "UI8", "UI8", False
    if t == DWORDENUM:
        return "UI16", "UI16", False
    if t in (DDWORDENUM, DDWORDENUM_MED, DDWORDENUM_SEN, DDWORDENUM_RESET, DDWORDENUM_CON_UNIDBIT, DINT32):
        return "UI32", "UI32", False
    if t == DOS8XASCII:
        return "FLOAT", "OS8%dASCII" % int(a.cola.split(",")[0]), False
    if t == DDIR_IP_ASCII:
        return "FLOAT", "OS816ASCII", False
    if t == DHHMM00:
        return "HORA24", "CP24HMS", False
    if t in (DDIR_IP, DDIR_IP_MASK):
        return "DIRIP", "BYTE4ARRAY", False
    if t == DDIR_MAC:
        return "DIRMAC", "BYTE6ARRAY", False
    if t == DBITS:
        n = int(a.cola.split(",")[0])
        return "BYTE%dARRAY" % n, "BYTE%dARRAY" % n, False
    if t == DMASCS:
        n = int(a.cola.split(",")[0])
        return "BYTE%dARRAY" % (4 * n), "BYTE%dARRAY" % (4 * n), False
    raise ValueError("tipo %d sin tipo de protocolo" % t)


def ecos_acciones(acciones, mandos, estados):
    """The echo elements the actions read that are not state elements: name,
    local and device type, the local form the 32 bits the model reads an echo
    into. The active table's echo is read apart (ASDU 69); a logic command's
    echoes are those of its command record."""
    echos_mando = {acro: ecos for acro, _t, ecos, _e in mandos}
    ecos = []
    for a in acciones:
        ref = a.cola.split(",")[0]
        if a.tipo in (A_BIT_ECO, A_CONT_CERO_ECO):
            nuevos = [(ref, "INT", "BOL") if a.tipo == A_BIT_ECO else (ref, "INT", "UI16")]
        elif a.tipo == A_SINCRONIZA:
            nuevos = [(ref, "HORA", "CP56TIME2A")]
        elif a.tipo == A_MANDO_LOGICO:
            nuevos = [(e, "INT", "BOL") for e in echos_mando.get(ref, [])]
        else:
            nuevos = []
        for n in nuevos:
            if n[0] not in estados and all(n[0] != e for e, _l, _r in ecos):
                ecos.append(n)
    return ecos


def tipos_estado_protocolo(e):
    """Local and device data types of a state element."""
    if e.tipo in (EFLOAT, EFLOAT_ANG360, EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM, EFLOAT_ANG_ANG, EFLOAT_ANG_RE_IM):
        return "FLOAT", "R32IEEESTD754"
    if e.tipo in (EFECHA_HORA, EFECHA_HORA_MAXIM):
        return "HORA", "CP56TIME2A"
    if e.tipo in (EENTERO, EENTERO_ENUM_TEXTO):
        return "INT", "UI16"
    return "BIT", "BOL"


# ---- resources shared by the samples --------------------------------------------------------


def acronimo_senial(univ):
    """The CID tool's name of a signal: "0400" and the universal number in
    hexadecimal, "0000" and it for a user signal (from 4000h)."""
    return ("0000%04X" if univ >= 0x4000 else "0400%04X") % univ


def identificador_magnitud(univ):
    """The CID tool's name of a magnitude: "0800" and its universal number in
    hexadecimal."""
    return "0800%04X" % univ


def acepta_fileset(p):
    p.opciones = [o for o in p.opciones if not o.startswith("accept-fileSET")] + ["accept-fileSET: yes"]


def seniales_basicas(n_entradas=8, n_salidas=6, n_leds=8):
    s = []
    for i in range(1, n_entradas + 1):
        s.append((0x0100 + i, i, "C", "N", "E"))
    for i in range(1, n_salidas + 1):
        s.append((0x0200 + i, 100 + i, "C", "N", "S"))
    for i in range(1, n_leds + 1):
        s.append((0x0300 + i, 200 + i, "C", "N", "L"))
    s += [(0x0400, 300, "C", "P", "A", "0x0010", "ARR50"), (0x0401, 301, "C", "P", "D", "0x0011", "DISP50"),
          (0x0402, 302, "C", "N", "Y"), (0x0403, 303, "C", "N", "X")]
    return s


MAGNITUDES_BASICAS = [
    (1, 1, 91, "A", 1, "M", "A", 2, []), (2, 2, 91, "A", 1, "M", "B", 2, []), (3, 3, 91, "A", 1, "M", "C", 2, []),
    (4, 4, 91, "A", 1, "M", "N", 2, []), (5, 5, 91, "V", 1, "M", "A", 1, []), (6, 6, 91, "V", 1, "M", "B", 1, []),
    (7, 7, 91, "V", 1, "M", "C", 1, []), (8, 8, 91, "Hz", 1, "M", " ", 3, []),
    (100, 100, 90, "", 1, " ", " ", 0, [(0, "Sin falta"), (1, "Fase A"), (2, "Fase B"), (3, "Fase C"), (4, "Tierra")]),
    (101, 101, 90, "", 1, " ", " ", 0, [(0, "Sin disparo"), (1, "Monofásico"), (2, "Trifásico")]),
]

RANGOS_UNIDADES = [
    [("A", "A", 1), ("A", "kA", 1000)],
    [("V", "V", 1), ("V", "kV", 1000), ("V", "MV", 1000000)],
]

MANDO_INTERRUPTOR = ("INTERRUPTOR", "Interruptor", ["ECO_52_ABIERTO", "ECO_52_CERRADO"],
                     [("Abierto", 1, 1), ("Cerrado", 2, 2), ("Indeterminado", 3, 0)])


def con_registros_completos(p):
    """The profile reads every record form, and its magnitude table numbers
    the records' device magnitudes 41 and 42 apart."""
    p.registros = registros_completos(p.tipos_sucesos)
    p.magnitudes = MAGNITUDES_BASICAS + MAGNITUDES_REGISTROS


# Pickup ('A') and trip ('D') units alone, each with the bit of its unit block
# (its first further number): the signals a fault record of form
# TPFICHEROPRO lists, every one of them.
SENIALES_UNIDADES = [(0x0400, 300, "C", "P", "A", "0x0010", "ARR50"), (0x0401, 301, "C", "P", "D", "0x0011", "DISP50"),
                     (0x0404, 304, "C", "P", "A", "0x0000", "ARR87"), (0x0405, 305, "C", "P", "D", "0x0001", "DISP87")]


def cierra_perfil(p, datos_tabulados=True):
    """Resources, channels and tabulated data every sample carries."""
    p.seniales = seniales_basicas()
    p.magnitudes = MAGNITUDES_BASICAS
    p.rangos_unidades = RANGOS_UNIDADES
    p.opciones = ["allow-config-upload: yes", "UserSA_UniversalOffset 0x800", "UserSD_UniversalOffset: 4000h",
                  "accept-fileSET: no"]
    p.checksums = [0x123456, 0x00ABCD]
    analogicos = [e.acro for e in p.estado.estados() if e.tipo in (EFLOAT, EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM)]
    p.canales = [(acro, i + 1, "Canal %d" % (i + 1)) for i, acro in enumerate(analogicos[:4])]
    if datos_tabulados:
        # The element types say how a value shows: the maximum current a
        # 32-bit integer (3, there is no real type) and the count a 16-bit
        # count (2), as the device sends them.
        p.datos_tabulados = [("DT_MAXIMETROS", "Maxímetros", 40, 0, [
            ("DT_HORA", "Fecha", "Fecha-del registro", "HORA", "CP56TIME2A", 0),
            ("DT_IMAX", "I máx", "Intensidad-máxima", "UI32", "UI32", 3),
            ("DT_CUENTA", "Cuenta", "Número-de registros", "INT", "UI16", 2)])]


# ---- record forms of the protocol part and the relay's records ---------------------------------


class Registros:
    """The record part of a profile's protocol block: the non-standard
    magnitudes (number, local type, device type, conversion, parameters), the
    event forms (number, fields: type, kind, number), the event conversion
    table (register, bit, second value, event), the historical forms (number,
    fields: type, kind, four magnitude numbers), the fault forms (number,
    fields: type, kind, number; units: bit, unit) and the record kinds of each
    sort: (name, kind, first number, request INF, options or None). A fault
    kind's first number is the ASDU that asks for it (75 or 226)."""

    def __init__(self, no_estandar, sucesos, conversion, historicos, faltas, tipos_sucesos, tipos_historicos,
                 tipos_faltas):
        self.no_estandar, self.sucesos, self.conversion = no_estandar, sucesos, conversion
        self.historicos, self.faltas = historicos, faltas
        self.tipos_sucesos, self.tipos_historicos, self.tipos_faltas = tipos_sucesos, tipos_historicos, tipos_faltas

    def formas(self):
        l = ["# magnitudes no estándar", str(len(self.no_estandar))]
        l += ['%d,%s,%s,%s,"%s"' % m for m in self.no_estandar]
        l += ["# formatos de sucesos", str(len(self.sucesos))]
        for f, campos in self.sucesos:
            l += [str(f), str(len(campos))] + [lista(*c) for c in campos]
        l += ["# conversión de sucesos", str(len(self.conversion))] + [lista(*c) for c in self.conversion]
        l += ["# formatos de históricos", str(len(self.historicos))]
        for f, campos in self.historicos:
            l += [str(f), str(len(campos))] + [lista(*c) for c in campos]
        l += ["# formatos de faltas", str(len(self.faltas))]
        for f, campos, unidades in self.faltas:
            l += [str(f), str(len(campos))] + [lista(*c) for c in campos]
            l += [str(len(unidades))] + [lista(*u) for u in unidades]
        return l

    def tipos(self):
        l = []
        for titulo, local, remoto, tipos in (
                ("# registros de sucesos", "REGSUCESOS", "REGSUCESOSPPR", self.tipos_sucesos),
                ("# registros históricos", "REGHISTORICOS", "REGHISTORICOSPPR", self.tipos_historicos),
                ("# registros de faltas", "REGFALTAS", "REGFALTASPPR", self.tipos_faltas)):
            l += [titulo, str(len(tipos))]
            for nombre, tipo, numero, inf, opciones in tipos:
                linea = '"%s",%s,%s,%s,%d,%d' % (nombre, local, remoto, tipo, numero, inf)
                if opciones is not None:
                    linea += ',"%s"' % opciones
                l.append(linea)
        return l

    def forma(self, tabla, numero):
        return next((campos for f, campos, *_ in tabla if f == numero), None)


def registros_basicos(tipos_sucesos):
    """One form of each sort (form 1) and one kind of each, asked at INF 20,
    21 and 22; register 1 bit b is the b-th event type."""
    return Registros(
        [], [(1, [("CP56TIME2A", "SUCHORA", 0), ("UI16", "SUCREGISTRO", 0), ("BS32ARRAY", "SUCACTIVACIONES", 0)])],
        [(1, b, 0, s) for b, s in enumerate(tipos_sucesos)],
        [(1, [("CP56TIME2A", "HISHORA", 0, 0, 0, 0), ("R32IEEESTD754", "HISMAXMAGNITUD", 1, 2, 3, 4)])],
        [(1, [("CP56TIME2A", "FALHORAI", 0), ("BS32ARRAY", "FALUNIDADES", 0)], [(0, 1), (1, 2)])],
        [("SUCESOS", "TPFICHEROCP30", 1, 20, "PT,TT,TF,PP,PU")], [("HISTORICOS", "TPFICHEROCP30", 2, 21, "PT,TT")],
        [("FALTAS", "TPFICHEROCP30", 3, 22, None)])


# Device magnitudes numbered apart from their universal numbers, which the
# record samples carry: device 41 is universal 21, device 42 universal 22.
MAGNITUDES_REGISTROS = [(21, 41, 91, "A", 1, "M", "A", 2, []), (22, 42, 91, "V", 1, "M", "A", 1, [])]

# Non-standard magnitudes of the record samples: 200 a scaled float (device x
# reads (x + 10) * 0.5), 201 a 16-bit count read as a 32-bit integer.
NO_ESTANDAR = [(200, "FLOAT", "R32IEEESTD754", "OFFSETESCALADO", "10,0.5"), (201, "INT", "UI16", "NULL", "")]

CAMPOS_HORA_REGISTRO = [("CP56TIME2A", "SUCHORA", 0), ("UI16", "SUCREGISTRO", 0),
                        ("BS32ARRAY", "SUCACTIVACIONES", 0)]


def registros_completos(tipos_sucesos):
    """Every record form the protocol reads. Events: form 1 (time, register,
    activations), form 2 for TPFICHEROCP127 (with its channel-information
    octet, unit bits and two magnitudes) and form 3 (deactivations and four
    magnitudes: 511, which TPFICHEROPRO passes over, and both non-standard
    ones), read as TPFICHEROCP30 (format 0 and form 1), TPFICHEROCP127 and
    TPFICHEROPRO. Historicals: format 0 and form 1 (three maximum/minimum
    pairs). Faults: TPFICHEROCP30 by ASDU 75 and 226, form 127 (three times,
    five general magnitudes, two of them phase codes) by ASDU 226 and form 4
    for TPFICHEROPRO (three unit blocks and its units, pre-fault and fault
    values, general magnitudes) by ASDU 75. The conversion table knows
    register 1 (the event types) and register 2 (with a deactivation of bit
    0, one of bit 31 and an event that marks its time), not register 3."""
    conversion = [(1, b, 0, s) for b, s in enumerate(tipos_sucesos)]
    conversion += [(2, 0, 0, 30), (2, 1, 1, 31), (2, 32, 0, 32), (2, 63, 0, 33)]
    sucesos = [
        (1, CAMPOS_HORA_REGISTRO),
        (2, CAMPOS_HORA_REGISTRO + [("BS32ARRAY", "SUCDESACTIVACIONES", 0), ("UI8", "SUCINFCH", 0),
                                    ("BS16ARRAY", "SUCUNIDADES", 0), ("R32IEEESTD754", "SUCMAGNITUD", 1),
                                    ("R32IEEESTD754", "SUCMAGNITUD", 41)]),
        (3, CAMPOS_HORA_REGISTRO + [("BS32ARRAY", "SUCDESACTIVACIONES", 0), ("R32IEEESTD754", "SUCMAGNITUD", 41),
                                    ("R32IEEESTD754", "SUCMAGNITUD", 511), ("R32IEEESTD754", "SUCMAGNITUD", 200),
                                    ("UI16", "SUCMAGNITUD", 201)]),
    ]
    # A free place of a group is -1 (the device's 0xFFFF). The numbers are
    # universal ones: this device's historicals are not converted.
    pares = [(1, 2, 3, -1), (5, 6, 7, -1), (21, -1, -1, -1)]
    historicos = [(1, [("CP56TIME2A", "HISHORA", 0, 0, 0, 0)] +
                   [("R32IEEESTD754", c, *m) for m in pares for c in ("HISMAXMAGNITUD", "HISMINMAGNITUD")])]
    horas_falta = [("CP56TIME2A", "FALHORAI", 0), ("CP56TIME2A", "FALHORAD", 0), ("CP56TIME2A", "FALHORAF", 0)]
    faltas = [
        (127, horas_falta + [("OS84ASCII", "FALMAGNITUD", 100), ("OS84ASCII", "FALMAGNITUD", 101),
                             ("R32IEEESTD754", "FALMAGNITUD", 1), ("R32IEEESTD754", "FALMAGNITUD", 41),
                             ("R32IEEESTD754", "FALMAGNITUD", 200), ("UI8", "NOUSADA", 0)], []),
        (4, [("BS32ARRAY", "FALUNDISP", 0)] + [("BS32ARRAY", "FALUNIDADES", 0)] * 3 + horas_falta +
         [("R32IEEESTD754", "FALMAGPREFALTA", 1), ("R32IEEESTD754", "FALMAGPOSFALTA", 1),
          ("R32IEEESTD754", "FALMAGPREFALTA", 41), ("R32IEEESTD754", "FALMAGPOSFALTA", 41),
          ("OS84ASCII", "FALMAGNITUD", 100), ("UI16", "FALMAGNITUD", 201), ("UI8", "NOUSADA", 0)],
         [(0, 1), (1, 2), (16, 3), (17, 4)]),
    ]
    return Registros(
        NO_ESTANDAR, sucesos, conversion, historicos, faltas,
        [("SUCESOS", "TPFICHEROCP30", 1, 20, "PT,TT,TF,PP,PU"), ("SUCESOS_PPR0", "TPFICHEROCP30", 1, 23, None),
         ("SUCESOS_CP127", "TPFICHEROCP127", 1, 24, None), ("SUCESOS_PRO", "TPFICHEROPRO", 1, 25, None),
         ("SUCESOS_PPR3", "TPFICHEROCP30", 1, 26, None)],
        [("HISTORICOS", "TPFICHEROCP30", 2, 21, "PT,TT"), ("HISTORICOS_PPR0", "TPFICHEROPRO", 2, 27, None)],
        [("FALTAS", "TPFICHEROCP30", 75, 22, None), ("FALTAS_A226", "TPFICHEROCP30", 226, 22, None),
         ("FALTAS_CP127", "TPFICHEROCP127", 226, 28, None), ("FALTAS_PRO", "TPFICHEROPRO", 75, 29, None)])


# -- the relay's records: encoders of the device forms --


def cp56(dia, hora, minuto, segundo, ms, mes=3, anio=2024, dia_semana=0):
    """A CP56Time2a time tag (the day of week in bits 5 to 7 of the day)."""
    return struct.pack("<HBBBBB", segundo * 1000 + ms, minuto, hora, dia | (dia_semana << 5), mes, anio - 2000)


def texto_cp56(t):
    ms = struct.unpack("<H", t[:2])[0]
    return "%04d-%02d-%02d %02d:%02d:%02d.%03d" % (2000 + (t[6] & 0x7F), t[5] & 0x0F, t[4] & 0x1F, t[3] & 0x1F,
                                                   t[2] & 0x3F, ms // 1000, ms % 1000)


def bits(lista_bits, octetos):
    valor = 0
    for b in lista_bits:
        valor |= 1 << b
    return valor.to_bytes(octetos, "little")


def codifica_campo(tipo, valor):
    """A value in the device form of a profile data type."""
    if tipo == "CP56TIME2A":
        return valor
    if tipo in ("UI8", "UI16", "UI32"):
        return valor.to_bytes({"UI8": 1, "UI16": 2, "UI32": 4}[tipo], "little")
    if tipo == "R32IEEESTD754":
        return struct.pack("<f", valor)
    if tipo.startswith("BS") and tipo.endswith("ARRAY"):
        return bits(valor, int(tipo[2:-5]) // 8)
    if tipo.startswith("OS8") and tipo.endswith("ASCII"):
        n = int(tipo[3:-5])
        assert len(valor) <= n
        return valor.encode("ascii").ljust(n, b"\0")
    raise ValueError(tipo)


def texto_bits(lista_bits):
    return "bits " + (" ".join(str(b) for b in lista_bits) if lista_bits else "none")


def texto_campo(tipo, valor):
    if tipo == "CP56TIME2A":
        return texto_cp56(valor)
    if tipo.startswith("BS"):
        return texto_bits(valor)
    if tipo.startswith("OS8"):
        return '"%s"' % valor
    return num(valor)


def codifica_forma(campos, valores):
    """A record of a numbered form: one value per field, in field order."""
    assert len(campos) == len(valores)
    return b"".join(codifica_campo(c[0], v) for c, v in zip(campos, valores))


def describe_forma(campos, valores):
    partes = []
    for campo, valor in zip(campos, valores):
        tipo, clave, numero = campo[0], campo[1], campo[2:]
        nombre = clave if not any(numero) else "%s %s" % (clave, "/".join(str(n) for n in numero))
        partes.append("%s %s" % (nombre, texto_campo(tipo, valor)))
    return ", ".join(partes)


def sucesos_de(conversion, registro, activaciones, desactivaciones=()):
    """The events a register's bits give through the conversion table."""
    eventos = []
    for b in list(activaciones) + [32 + d for d in desactivaciones]:
        n = next((s for r, bit, _v, s in conversion if r == registro and bit == b), None)
        eventos.append("event %d" % n if n is not None else "bit %d unknown" % b)
    return "; ".join(eventos) if eventos else "no event"


def registro_ppr0_suceso(tiempo, registro, activaciones, desactivaciones, magnitudes, tam):
    """A format-0 event record: time, register, activations, deactivations,
    count and (number, 4-octet value) entries, zero-padded to the size."""
    b = tiempo + struct.pack("<H", registro) + bits(activaciones, 4) + bits(desactivaciones, 4)
    b += bytes([len(magnitudes)])
    for numero, valor in magnitudes:
        b += struct.pack("<H", numero) + valor.ljust(4, b"\0")
    assert len(b) <= tam
    return b.ljust(tam, b"\0")


def registro_ppr0_historico(tiempo, entradas, tam):
    """A format-0 historical record: time, count and entries of four numbers,
    maximum and minimum (floats)."""
    b = tiempo + bytes([len(entradas)])
    for (a, bb, c, d), maximo, minimo in entradas:
        b += struct.pack("<HHHHff", a, bb, c, d, maximo, minimo)
    assert len(b) <= tam
    return b.ljust(tam, b"\0")


def registro_falta_cp30(horas, seniales, magnitudes, generales, tam):
    """A TPFICHEROCP30 fault record: three times, the signals (numbers, then
    their states, bit i of octet i / 8), the magnitudes (number, pre-fault and
    fault floats) and the general magnitudes (number, 4 octets), zero-padded
    to the size."""
    b = b"".join(horas) + struct.pack("<H", len(seniales))
    b += b"".join(struct.pack("<H", n) for n, _e in seniales)
    b += bits([i for i, (_n, e) in enumerate(seniales) if e], (len(seniales) + 7) // 8)
    b += struct.pack("<H", len(magnitudes)) + b"".join(struct.pack("<Hff", n, p, f) for n, p, f in magnitudes)
    b += struct.pack("<H", len(generales)) + b"".join(struct.pack("<H", n) + v.ljust(4, b"\0") for n, v in generales)
    assert len(b) <= tam
    return b.ljust(tam, b"\0")


def hex_octetos(b):
    return " ".join("%02x" % x for x in b)


def f32(x):
    return struct.pack("<f", x)


def u16(x):
    return struct.pack("<H", x)


class Entero32(bytes):
    """A 4-octet record value that is a signed integer."""


def i32(x):
    return Entero32(struct.pack("<i", x))


def texto_valor4(v):
    """A 4-octet record value as the samples write it: a float, or a 16-bit
    count in its first two octets."""
    if len(v) == 2:
        return "%d (16 bits)" % struct.unpack("<H", v)[0]
    if isinstance(v, Entero32):
        return "%d (integer)" % struct.unpack("<i", v)[0]
    return num(struct.unpack("<f", v)[0])


def hora_registro(inf, k, ms_extra=0):
    """The time rule of the samples: record k of the kind asked at INF i
    happened on 2024-03-(10 + k) at 09:i:k, 250 ms (plus ms_extra)."""
    return cp56(10 + k, 9, inf, k, 250 + ms_extra)


def horas_falta(inf, k):
    """A fault's start, trip order (20 ms later) and end (80 ms later)."""
    return [hora_registro(inf, k), hora_registro(inf, k, 20), hora_registro(inf, k, 80)]


def octetos_ajuste_valido(a, tabla, por_acronimo):
    """The device octets of a setting whose received value the program checks
    (reals within their limits, those with a factor times it, options of an
    enumeration, 32-bit integers, addresses as text, times of day), for a
    table: its default in table 0, and in the others the next steps or
    options, so that tables differ. None for the other kinds, whose values
    of the relay's rule are already valid."""
    c = a.cola.split(",") if a.cola else []
    if a.tipo in (DFLOAT, DFACTOR_DE_FLOAT, DINT32):
        inf, sup, paso, defecto = (float(x) for x in c[:4])
        v = defecto + tabla * paso
        if v > sup or v < inf:
            v = defecto
        if a.tipo == DINT32:
            return struct.pack("<i", int(round(v)))
        return struct.pack("<f", v)
    if a.tipo in (DFLOAT_CON_FAC, DFLOAT_CON_FAC_RG_FIX):
        inf, sup, paso, defecto = (float(x) for x in c[:4])
        v = defecto + tabla * paso
        if v > sup or v < inf:
            v = defecto
        if a.tipo == DFLOAT_CON_FAC:
            # The device holds the value times its factor: the constant, times
            # the factor settings it names and over its divisors, each at its
            # default (they have no tables).
            def valor(acro):
                return float(por_acronimo[acro].cola.split(",")[3])
            n_facs = int(c[5]) if len(c) > 5 else 0
            facs = c[6:6 + n_facs]
            n_divs = int(c[6 + n_facs]) if len(c) > 6 + n_facs else 0
            divs = c[7 + n_facs:7 + n_facs + n_divs]
            v *= float(c[4]) * math.prod(valor(f) for f in facs) / math.prod(valor(d) for d in divs)
        return struct.pack("<f", v)
    if a.tipo in (DFLOAT_CON_UNIDBIT, DFLOAT_CON_UNID3FASES):
        return struct.pack("<f", float(c[3]))
    if a.tipo in (DBYTEENUM, DWORDENUM, DDWORDENUM, DDWORDENUM_RESET):
        opciones = [int(l.split(",")[0], 0) for l in a.lineas]
        defecto = int(c[0], 0)
        i = opciones.index(defecto) if defecto in opciones else 0
        v = opciones[(i + tabla) % len(opciones)]
        return v.to_bytes({DBYTEENUM: 1, DWORDENUM: 2}.get(a.tipo, 4), "little")
    if a.tipo == DDWORDENUM_MED:
        return struct.pack("<I", int(c[1], 0))
    if a.tipo == DDWORDENUM_SEN:
        return struct.pack("<I", int(c[2], 0))
    if a.tipo == DDWORDENUM_CON_UNIDBIT:
        return struct.pack("<I", int(c[0], 0))
    if a.tipo == DDIR_IP_ASCII:
        return a.cola.encode("ascii")[:15].ljust(16, b"\0")
    if a.tipo == DHHMM00:
        # Hours and minutes: the device's seconds octet stays 0.
        hora, minuto = (int(x) for x in a.cola.split(":"))
        return bytes((hora, (minuto + tabla) % 60, 0))
    return None


def texto_ajustes_rele(perfil):
    """The settings of a live sample device within their limits and options:
    "ajuste" lines of the relay's device description, over its value rule;
    those of its sample configuration's user settings after its own."""
    l = ["# Settings of the live %s within their limits and options, over the test" % perfil.nombre,
         "# relay's value rule (written by scripts/genera_perfiles.py): for every",
         "# checked setting, its default in table 0 and the next steps or options",
         "# in the others. ajuste <set> <table> <group> <unit> <place> <octets>"]
    conjuntos = sorted(perfil.conjuntos_protocolo().items())
    if perfil.nombre in AJUSTES_CONFIGURACION:
        conjuntos += sorted(conjuntos_configuracion(AJUSTES_CONFIGURACION[perfil.nombre]()).items())
    por_acronimo = {a.acro: a for a in perfil.ajustes.ajustes()}
    for numero, grupos in conjuntos:
        for g, filas in grupos:
            for orden, (a, _local, _remoto) in enumerate(filas):
                if a is None:
                    continue
                for tabla in range(perfil.n_tablas + 1):
                    octetos = octetos_ajuste_valido(a, tabla, por_acronimo)
                    if octetos is None:
                        continue
                    l.append("ajuste %d %d %d 0 %d %s" % (numero, tabla, g, orden, hex_octetos(octetos)))
    return "\n".join(l) + "\n"


def bloque_registros(l, titulo, type_ids, inf, formato, registros, textos):
    """One kind's records for the relay, each described above its line: the
    "formato" line, then a "registro" line per record, for each ASDU."""
    tam = len(registros[0])
    assert all(len(x) == tam for x in registros)
    l.append("")
    l.extend(textwrap.wrap(titulo + " (%d octets):" % tam, 100, initial_indent="# ", subsequent_indent="# "))
    for k, t in enumerate(textos):
        l.extend(textwrap.wrap(t, 100, initial_indent="#   %d: " % k, subsequent_indent="#      "))
    for type_id in type_ids:
        l.append("formato %d %d %d %d" % (type_id, inf, formato, tam))
        l.extend("registro %d %d %s" % (type_id, inf, hex_octetos(x)) for x in registros)


def texto_registros_rele(perfil):
    """The records of the sample device behind the test relay, one kind after
    another, each record documented above its line."""
    r = perfil.registros
    conv = r.conversion
    l = ["# Records of the %s device for the test relay, written by scripts/genera_perfiles.py" % perfil.nombre,
         "# (do not edit) and included by %s.txt. They follow the record forms of the" % perfil.nombre,
         "# profile's protocol part; each kind's records are described above them. Times:",
         "# record k of the kind asked at INF i happened on 2024-03-(10 + k) at 09:i:k and",
         "# 250 ms (a fault's trip order 20 ms and its end 80 ms later); all are pending",
         "# until a pending selection gives them (see LPDF7200.txt). Magnitude numbers are",
         "# the device's: 41 and 42 are universal 21 and 22 in its magnitude table, 77 is",
         "# in no table, 200 and 201 are non-standard (200 reads (x + 10) * 0.5). Signal numbers",
         "# too: 300 and 301 are ARR50 and DISP50 (universal 0x400 and 0x401), 1 to 8 the",
         "# inputs (0x101 to 0x108) where the device has them, 999 is in no table."]

    def tipo(nombre_tabla, nombre):
        return next(t for t in nombre_tabla if t[0] == nombre)

    def bloque(*args):
        bloque_registros(l, *args)

    # Events of form 1 (TPFICHEROCP30 "SUCESOS", INF 20).
    forma = r.forma(r.sucesos, 1)
    valores = [(hora_registro(20, 0), 1, [0, 2]), (hora_registro(20, 1), 2, [1]), (hora_registro(20, 2), 3, [5])]
    bloque("Events, kind SUCESOS (TPFICHEROCP30), format 1: " + ", ".join(c[1] for c in forma), [72], 20, 1,
           [codifica_forma(forma, list(v)) for v in valores],
           [describe_forma(forma, list(v)) + " -> " + sucesos_de(conv, v[1], v[2]) for v in valores])

    # Events of format 0 (TPFICHEROCP30 "SUCESOS_PPR0", INF 23).
    ppr0 = [(hora_registro(23, 0), 1, [0], [], [(41, f32(12.5)), (200, f32(70.0))]),
            (hora_registro(23, 1), 2, [0], [31], [(201, u16(1234))]),
            (hora_registro(23, 2), 2, [], [0], [])]
    bloque("Events, kind SUCESOS_PPR0 (TPFICHEROCP30), format 0: time, register, activations, "
           "deactivations, magnitude count and (number, value) entries, room for two", [72], 23, 0,
           [registro_ppr0_suceso(*v, 30) for v in ppr0],
           ["%s, register %d, activations %s, deactivations %s, magnitudes %s -> %s"
            % (texto_cp56(t), reg, texto_bits(act), texto_bits(des),
               ", ".join("%d = %s" % (n, texto_valor4(x)) for n, x in mags) or "none",
               sucesos_de(conv, reg, act, des)) for t, reg, act, des, mags in ppr0])

    # Events of form 2 (TPFICHEROCP127 "SUCESOS_CP127", INF 24).
    forma = r.forma(r.sucesos, 2)
    valores = [[hora_registro(24, 0), 1, [1], [], 1, [0, 1], 250.5, 3.25],
               [hora_registro(24, 1), 2, [], [31], 0, [0, 1, 2, 3, 4, 5, 6, 7], 1.0, 2.0]]
    bloque("Events, kind SUCESOS_CP127 (TPFICHEROCP127), format 2; a record whose SUCINFCH is 0 carries no "
           "units and no magnitudes", [72], 24, 2, [codifica_forma(forma, v) for v in valores],
           [describe_forma(forma, v) + " -> " + sucesos_de(conv, v[1], v[2], v[3]) for v in valores])

    # Events of form 3 (TPFICHEROPRO "SUCESOS_PRO", INF 25; TPFICHEROCP30 "SUCESOS_PPR3", INF 26).
    forma = r.forma(r.sucesos, 3)
    for nombre, inf, nota in (("SUCESOS_PRO", 25, "it passes magnitude 511 over"),
                              ("SUCESOS_PPR3", 26, "the same records as SUCESOS_PRO, magnitude 511 kept")):
        valores = [[hora_registro(inf, 0), 1, [2], [], 7.5, 99.0, 70.0, 1234],
                   [hora_registro(inf, 1), 3, [0], [2], 8.0, 1.0, -10.0, 65535]]
        bloque("Events, kind %s (%s), format 3; %s" % (nombre, tipo(r.tipos_sucesos, nombre)[1], nota), [72], inf, 3,
               [codifica_forma(forma, v) for v in valores],
               [describe_forma(forma, v) + " -> " + sucesos_de(conv, v[1], v[2], v[3]) for v in valores])

    # Historicals of form 1 (TPFICHEROCP30 "HISTORICOS", INF 21).
    forma = r.forma(r.historicos, 1)
    valores = [[hora_registro(21, 0), 410.5, 12.25, 231.0, 198.5, 55.0, 1.5],
               [hora_registro(21, 1), 388.0, 20.0, 229.5, 201.0, 60.25, 0.0]]
    bloque("Historicals, kind HISTORICOS (TPFICHEROCP30), format 1: time and three maximum/minimum pairs",
           [78], 21, 1, [codifica_forma(forma, v) for v in valores], [describe_forma(forma, v) for v in valores])

    # Historicals of format 0 (TPFICHEROPRO "HISTORICOS_PPR0", INF 27).
    ppr0 = [(hora_registro(27, 0), [((1, 2, 3, 0), 402.0, 10.5), ((5, 6, 7, 0), 233.0, 197.0),
                                    ((41, 42, 77, 0), 57.5, 2.0)]),
            (hora_registro(27, 1), [((41, 0, 0, 0), 61.0, 0.5)])]
    bloque("Historicals, kind HISTORICOS_PPR0 (TPFICHEROPRO), format 0: time, entry count and entries "
           "(numbers a b c d, maximum, minimum), room for three", [78], 27, 0,
           [registro_ppr0_historico(t, e, 8 + 16 * 3) for t, e in ppr0],
           ["%s, %s" % (texto_cp56(t), "; ".join("%s max %s min %s" % ("/".join(str(x) for x in n), num(mx),
                                                                        num(mn)) for n, mx, mn in e))
            for t, e in ppr0])

    # Faults of the fixed form (TPFICHEROCP30 "FALTAS" by ASDU 75, "FALTAS_A226" by 226, INF 22).
    horas = horas_falta

    # Record 0: inputs (class 'E', the other signals), the pickup ARR50 without
    # its trip and a signal in no table; record 1: the trip DISP50 before its
    # pickup, a fault type of 2.9 (a float, taken as 2) and an integer trip type.
    cp30 = [(horas(22, 0), [(1, 1), (2, 0), (3, 1), (4, 0), (5, 0), (6, 1), (7, 0), (300, 1), (999, 1)],
             [(1, 1.25, 12.5), (41, 0.5, 8.75)], [(200, f32(70.0)), (201, u16(1234))]),
            (horas(22, 1), [(301, 1), (300, 0)], [(5, 60.0, 0.0)], [(100, f32(2.9)), (101, i32(2))])]
    bloque("Faults, kinds FALTAS (ASDU 75) and FALTAS_A226 (ASDU 226), TPFICHEROCP30, format 0: start, trip "
           "and end times, signals (numbers, state bits), magnitudes (number, pre-fault, fault) and general "
           "magnitudes (number, value)", [75, 226], 22, 0, [registro_falta_cp30(*v, 80) for v in cp30],
           ["%s, %s, %s; signals (number=state) %s; magnitudes %s; general %s"
            % (texto_cp56(h[0]), texto_cp56(h[1]), texto_cp56(h[2]),
               " ".join("%d=%d" % s for s in sen), "; ".join("%d pre %s fault %s" % (n, num(p), num(f))
                                                              for n, p, f in mags),
               "; ".join("%d = %s" % (n, texto_valor4(v)) for n, v in gen)) for h, sen, mags, gen in cp30])

    # Faults of form 127 (TPFICHEROCP127 "FALTAS_CP127" by ASDU 226, INF 28).
    forma = r.forma(r.faltas, 127)
    valores = [horas(28, 0) + ["CAN", "AB ", 1250.0, 3.5, 70.0, 0xEE],
               horas(28, 1) + ["BN ", "XYZ", 980.5, 2.0, 30.0, 0]]
    bloque("Faults, kind FALTAS_CP127 (TPFICHEROCP127, ASDU 226), format 127; magnitudes 100 and 101 are the "
           "fault and trip types as phase codes (\"CAN\" 9, \"AB \" 4, \"BN \" 2, \"XYZ\" none)", [226], 28, 127,
           [codifica_forma(forma, v) for v in valores], [describe_forma(forma, v) for v in valores])

    # Faults of form 4 (TPFICHEROPRO "FALTAS_PRO" by ASDU 75, INF 29).
    forma = r.forma(r.faltas, 4)
    valores = [[list(range(32)), list(range(8)), [1, 5, 17], [0, 16]] + horas(29, 0) +
               [1.5, 15.0, 0.25, 4.0, "CA ", 500, 0x55],
               [[], [], [17], []] + horas(29, 1) + [2.0, 9.5, 0.0, 1.0, "ABN", 7, 0]]
    bloque("Faults, kind FALTAS_PRO (TPFICHEROPRO, ASDU 75), format 4: the unit blocks are read over, ignored, "
           "the trip ('D') and the pickup ('A') block, where DISP50 and ARR50 (signals 301 and 300) are bit 17 "
           "and bit 16, DISP87 and ARR87 (305 and 304, AKVE3000 only) bit 1 and bit 0; phase codes \"CA \" 6, "
           "\"ABN\" 7", [75], 29, 4,
           [codifica_forma(forma, v) for v in valores], [describe_forma(forma, v) for v in valores])

    # Tabulated data DT_MAXIMETROS (INF 40) and the history bands (INF 247).
    filas = [(cp56(1, 0, 0, 0, 0, dia_semana=1), 452.0, 12), (cp56(2, 0, 0, 0, 0, dia_semana=1), 447.5, 9)]
    bloque("Tabulated data DT_MAXIMETROS, format 0: time, maximum current, count", [78], 40, 0,
           [t + struct.pack("<fH", i, n) for t, i, n in filas],
           ["%s, %s A, count %d" % (texto_cp56(t), num(i), n) for t, i, n in filas])
    bandas = [(1, 1000, 400), (2, 2000, 401)]
    banda = cp56(14, 10, 15, 21, 500) + struct.pack("<BHHH", len(bandas), 1, 3, 2)
    banda += b"".join(struct.pack("<BIH", *b) for b in bandas)
    bloque("History bands, format 0: time, band count, magnitude, two counts, then seven bands (index, "
           "time, value)", [78], 247, 0, [banda.ljust(63, b"\0")],
           ["%s, %d bands of magnitude 1, counts 3 and 2: %s" % (texto_cp56(banda[:7]), len(bandas),
                                                              "; ".join("%d %d %d" % b for b in bandas))])
    return "\n".join(l) + "\n"


def texto_registros_vivo(perfil):
    """The records of the live sample device (sesion_<name>.txt): of each kind
    the program asks that device for (the profile's own event, fault and
    historical kinds and its tabulated data), holding only what the profile
    knows: every event, signal and magnitude number named by the device's
    configuration or the program's data file, every value of the type the
    profile gives it. The records the program must cope with though its
    profile does not know them stay in registros_<name>.txt."""
    r = perfil.registros
    conv = r.conversion
    l = ["# Records of the live %s device of sesion_%s.txt for the test relay, written by" % (perfil.nombre,
                                                                                              perfil.nombre),
         "# scripts/genera_perfiles.py (do not edit). Only what its profile knows: each event",
         "# bit in the conversion table, each signal and magnitude named, each value of the",
         "# profile's type. The records that try unknown numbers and odd values are in",
         "# registros_%s.txt. Times: record k of the kind asked at INF i happened on" % perfil.nombre,
         "# 2024-03-(10 + k) at 09:i:k and 250 ms (a fault's trip order 20 ms and its end 80 ms",
         "# later). Device magnitude 41 is universal 21 (a current, A); signals 300 and 301",
         "# are ARR50 and DISP50 (universal 0x400 and 0x401), 1 to 3 the inputs 0x101 to 0x103."]

    # Events of form 1 (TPFICHEROCP30 "SUCESOS", INF 20).
    forma = r.forma(r.sucesos, 1)
    # Register 2: its events are the device's own, which its configuration
    # names; register 1 gives the profile's event types, named by the program's
    # data file when a language is loaded.
    valores = [(hora_registro(20, 0), 2, [0]), (hora_registro(20, 1), 2, [1]), (hora_registro(20, 2), 2, [0, 1])]
    eventos = [sucesos_de(conv, v[1], v[2]) for v in valores]
    assert not any("unknown" in e for e in eventos)
    bloque_registros(l, "Events, kind SUCESOS (TPFICHEROCP30), format 1: " + ", ".join(c[1] for c in forma), [72],
                     20, 1, [codifica_forma(forma, list(v)) for v in valores],
                     [describe_forma(forma, list(v)) + " -> " + e for v, e in zip(valores, eventos)])

    # Historicals of form 1 (TPFICHEROCP30 "HISTORICOS", INF 21).
    forma = r.forma(r.historicos, 1)
    valores = [[hora_registro(21, 0), 410.5, 12.25, 231.0, 198.5, 55.0, 1.5],
               [hora_registro(21, 1), 388.0, 20.0, 229.5, 201.0, 60.25, 0.0]]
    bloque_registros(l, "Historicals, kind HISTORICOS (TPFICHEROCP30), format 1: time and three maximum/minimum "
                     "pairs", [78], 21, 1, [codifica_forma(forma, v) for v in valores],
                     [describe_forma(forma, v) for v in valores])

    # Faults of the fixed form (TPFICHEROCP30 "FALTAS", ASDU 75, INF 22): the
    # fault type (100) a real cut to an integer, the trip type (101) an
    # integer, both among their magnitude's options.
    cp30 = [(horas_falta(22, 0), [(1, 1), (2, 0), (3, 1), (300, 1), (301, 1)],
             [(1, 1.25, 12.5), (41, 0.5, 8.75)], [(100, f32(1.0)), (101, i32(1)), (8, f32(49.75))]),
            (horas_falta(22, 1), [(300, 1), (301, 0), (2, 1)], [(5, 60.0, 0.0), (2, 1.5, 9.5)],
             [(100, f32(4.0)), (101, i32(2))])]
    bloque_registros(l, "Faults, kind FALTAS (ASDU 75), TPFICHEROCP30, format 0: start, trip and end times, "
                     "signals (numbers, state bits), magnitudes (number, pre-fault, fault) and general magnitudes "
                     "(number, value): fault type 100 (1 phase A, 4 earth), trip type 101 (1 single-phase, 2 "
                     "three-phase)", [75], 22, 0, [registro_falta_cp30(*v, 80) for v in cp30],
                     ["%s, %s, %s; signals (number=state) %s; magnitudes %s; general %s"
                      % (texto_cp56(h[0]), texto_cp56(h[1]), texto_cp56(h[2]), " ".join("%d=%d" % x for x in sen),
                         "; ".join("%d pre %s fault %s" % (n, num(p), num(f)) for n, p, f in mags),
                         "; ".join("%d = %s" % (n, texto_valor4(v)) for n, v in gen)) for h, sen, mags, gen in cp30])

    # Tabulated data DT_MAXIMETROS (INF 40): the maximum current a 32-bit
    # integer and the count a 16-bit one, as the profile gives them.
    filas = [(cp56(1, 0, 0, 0, 0, dia_semana=1), 452, 12), (cp56(2, 0, 0, 0, 0, dia_semana=1), 448, 9)]
    bloque_registros(l, "Tabulated data DT_MAXIMETROS, format 0: time, maximum current (32-bit integer), count",
                     [78], 40, 0, [t + struct.pack("<IH", i, n) for t, i, n in filas],
                     ["%s, %d A, count %d" % (texto_cp56(t), i, n) for t, i, n in filas])
    return "\n".join(l) + "\n"


# The live LPDF7200's oscillography records: number, start (second and
# millisecond of 2024-03-10 09:30), peak current (A) and the sample (from 1)
# at which the trip signal rises, which is the trigger.
OSCILOS_VIVO = [(1, 5, 0, 150.0, 11), (2, 12, 0, 300.0, 7)]
# 20 samples of a 50 Hz sine at 1 kHz; the current's scale (A a count).
MUESTRAS_OSCILO, TASA_OSCILO, ESCALA_IA = 20, 1000, 0.01


def instante_comtrade(segundo, us):
    """A 1999 date and time of 2024-03-10 09:30: dd/mm/yyyy,hh:mm:ss.ssssss."""
    segundo += us // 1000000
    return "10/03/2024,09:30:%02d.%06d" % (segundo, us % 1000000)


def partes_oscilo_vivo(numero, segundo, ms, pico, disparo):
    """The COMTRADE 1999 parts (cfg, dat, hdr) of one live record: the
    current IA (13-field line, primary values) and the trip signal (5-field
    line), the time multiplier, a BINARY file whose sample k (from 1) is
    (k - 1) ms after the start, and the trigger at the trip's sample."""
    paso_us = 1000000 // TASA_OSCILO
    inicio_us = ms * 1000
    cfg = ["LPDF7200 POS-1,AB,1999", "2,1A,1D",
           "1,IA,A,,A,%s,0.0,0,-32767,32767,400,1,P" % num(ESCALA_IA),
           "1,Disparo,,,0", "50", "1", "%d,%d" % (TASA_OSCILO, MUESTRAS_OSCILO),
           instante_comtrade(segundo, inicio_us),
           instante_comtrade(segundo, inicio_us + (disparo - 1) * paso_us), "BINARY", "1"]
    dat = b""
    for k in range(1, MUESTRAS_OSCILO + 1):
        t = (k - 1) * paso_us
        ia = int(round(pico * math.sin(2 * math.pi * 50 * t / 1e6) / ESCALA_IA))
        dat += struct.pack("<IIhH", k, t, ia, 1 if k >= disparo else 0)
    hdr = "Registro %d de la LPDF7200" % numero
    return ("\r\n".join(cfg) + "\r\n").encode("ascii"), dat, hdr.encode("ascii")


def texto_oscilos_vivo():
    """The oscillography records of the live LPDF7200 for the test relay:
    their list (ASDU 123: number, flags, start time, 13 octets of nothing)
    and the COMTRADE parts of each."""
    inicios = " and ".join("09:30:%02d.%03d" % (s, ms) for _n, s, ms, _p, _d in OSCILOS_VIVO)
    picos = " and ".join("%s A" % num(p) for _n, _s, _ms, p, _d in OSCILOS_VIVO)
    disparos = " and ".join(str(d) for _n, _s, _ms, _p, d in OSCILOS_VIVO)
    l = ["# Oscillography records of the LPDF7200 sample device for the test relay,",
         "# included by LPDF7200.txt and sesion_LPDF7200.txt (see LPDF7200.txt for the",
         "# lines' format), written by scripts/genera_perfiles.py (do not edit).",
         "# Two records the device keeps (list ASDU 123: number, flags and start time",
         "# CP56Time2a, 2024-03-10 %s), each with its" % inicios,
         "# COMTRADE 1999 parts: one current IA (%d samples of a 50 Hz sine at 1 kHz," % MUESTRAS_OSCILO,
         "# %s, BINARY) and the trip signal, rising at the trigger, sample %s." % (picos, disparos)]
    lista = bytes((len(OSCILOS_VIVO),))
    for numero, segundo, ms, _pico, _disparo in OSCILOS_VIVO:
        lista += u16(numero) + b"\0" + cp56(10, 9, 30, segundo, ms) + bytes(13)
    l.append("lista_oscilos 123 " + hex_octetos(lista))
    for o in OSCILOS_VIVO:
        for parte, octetos in zip(("cfg", "dat", "hdr"), partes_oscilo_vivo(*o)):
            l.append("oscilo_parte %d %s %s" % (o[0], parte, hex_octetos(octetos)))
    return "\n".join(l) + "\n"


# ---- the five small profiles ----------------------------------------------------------------


def ajustes_textos_sef():
    """Settings whose information texts the list shortens: a choice of 20
    options (values only), one whose option texts pass 200 characters, and
    the SEF minimum-interval time, which starts at 00:01."""
    return [
        d_enum("IAJSPERFILCOM", "Perfil de comunicaciones", 0, 0,
               [(i, "Perfil %d" % i) for i in range(20)], DDWORDENUM),
        d_enum("IAJSMODOREENGANCHE", "Modo de reenganche", 0, 1,
               [(i, t) for i, t in enumerate([
                   "Reenganche monofásico con comprobación de sincronismo",
                   "Reenganche trifásico con comprobación de sincronismo",
                   "Reenganche monofásico y trifásico sin comprobación",
                   "Reenganche trifásico tras disparo monofásico",
                   "Reenganche bloqueado por orden externa del telemando",
                   "Fuera de servicio"])], DDWORDENUM),
        d_hora("IAJSMINTR", "Intervalo mínimo entre reenganches", 0, "00:05"),
    ]


def perfil_sef():
    p = Perfil("PDVF1000", "PDVF10000A010203", 2, "Protección de distancia de línea@ familia SEF")
    ajustes_generales = GrupoAjustes("AJS\\GEN", "Generales", [
        d_bool("GEN_EN_SERVICIO", "Equipo en servicio", 0, "No", "Sí", 1),
        d_int32("RT_INTENSIDAD", "Relación de transformación de intensidad", "", 0, 1, 10000, 1, 200),
        d_int32("RT_TENSION", "Relación de transformación de tensión", "", 0, 1, 10000, 1, 1100),
        d_int32("RT_NEUTRO", "Relación de transformación de neutro", "", 0, 1, 10000, 1, 100),
        d_enum("SEL_MEDIDA", "Selección de medida", 0, 0, [(0, "Primario"), (1, "Secundario")], DDWORDENUM),
        d_float("FREC_NOMINAL", "Frecuencia nominal", "Hz", 0, 50, 60, 10, 50),
    ] + ajustes_textos_sef())
    zonas = []
    for z, (alcance, tiempo) in enumerate([(0.8, 0), (1.2, 0.4), (2.0, 1.0)], 1):
        zonas.append(GrupoAjustes("AJS\\PROT\\21\\Z%d" % z, "Zona %d" % z, [
            d_bool("Z%d_HAB" % z, "Habilitación zona %d" % z, 1, "No", "Sí", 1),
            d_float("Z%d_ALC" % z, "Alcance zona %d" % z, "Ohm", 1, 0.05, 250, 0.01, round(alcance * 10, 2), "KH"),
            d_float("Z%d_ANG" % z, "Ángulo característico zona %d" % z, "º", 1, 45, 90, 1, 75),
            d_float("Z%d_T" % z, "Temporización zona %d" % z, "s", 1, 0, 10, 0.01, tiempo),
            d_enum("Z%d_DIR" % z, "Dirección zona %d" % z, 1, 1, DIRECCION, DBYTEENUM),
        ]))
    sobreint = GrupoAjustes("AJS\\PROT\\51", "Sobreintensidad de fases", [
        d_bool("I51_HAB", "Habilitación 51", 1, "No", "Sí", 0),
        d_float("I51_ARR", "Arranque 51", "A", 1, 0.1, 20, 0.01, 1.2),
        d_enum("I51_CURVA", "Curva 51", 1, 1, CURVAS, DBYTEENUM),
        d_factor("I51_DIAL", "Índice de tiempo 51", "", 1, 0.05, 10, 0.01, 1),
    ])
    # Ordered pairs: each minimum stays below its maximum.
    umbrales = GrupoAjustes("AJS\\PROT\\UMB", "Umbrales", [
        d_float("IAJSTENMIN", "Tensión mínima", "V", 1, 10, 150, 0.5, 50),
        d_float("IAJSTENMAX", "Tensión máxima", "V", 1, 10, 150, 1, 120),
        d_float("IAJSUMBRALQDESCON", "Umbral de desconexión por potencia reactiva", "Mvar", 1, 0, 100, 0.1, 5),
        d_float("IAJSUMBRALQCONEX", "Umbral de conexión por potencia reactiva", "Mvar", 1, 0, 100, 0.1, 10),
    ])
    # The digital signals the oscillography records: the device takes at most
    # 72 of the 73 enabled; a group of its own, set 1 group 2.
    canales_digitales = GrupoAjustes("AJS\\AJSCanalesDigitales", "Canales digitales del oscilo", [
        d_bool("IAJSCANALDIG%02d" % i, "Canal digital %d del oscilo" % i, 0, "No", "Sí", 0) for i in range(1, 74)])
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        ajustes_generales,
        GrupoAjustes("AJS\\PROT", "Protección", [GrupoAjustes("AJS\\PROT\\21", "Distancia", zonas), sobreint,
                                                 umbrales]),
        canales_digitales,
    ])
    p.ubicaciones = {"AJS\\AJSCanalesDigitales": (1, 2)}
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", [
            e_fac_rts("IA", "Intensidad fase A", "A", 1, ["RT_INTENSIDAD"], [], 2),
            e_fac_rts("IB", "Intensidad fase B", "A", 1, ["RT_INTENSIDAD"], [], 2),
            e_fac_rts("IC", "Intensidad fase C", "A", 1, ["RT_INTENSIDAD"], [], 2),
            e_fac_rts("IN", "Intensidad de neutro", "A", 1, ["RT_NEUTRO"], [], 2),
            e_fac_enum("VA", "Tensión fase A", "V", 1, "SEL_MEDIDA", [["RT_TENSION"], ["FREC_NOMINAL"]], 1),
            e_float("FREC", "Frecuencia", "Hz", 1, 3),
        ]),
        GrupoEstado("EST\\SEN", "Señales", [
            e_bmp("DISP_21", "Disparo distancia", 10, 11),
            e_bmp("ARR_51", "Arranque 51", 10, 11),
            e_texto("EQ_LISTO", "Equipo listo"),
            e_fecha("ULT_DISP", "Fecha del último disparo"),
        ], concatenados=[(1, "Z1_HAB"), (0, "I51_HAB")]),
        # An angle from a phasor, a type of SEF and XUM devices.
        GrupoEstado("EST\\ANG", "Ángulos", [
            e_re_im("FASOR_V1", "Fasor de V1", "V", "FASOR_V1", "FASOR_V1_RE", "FASOR_V1_IM", 0),
            e_ang_ang("ANG_I1_V1", "Ángulo de I1 respecto de V1", "FASOR_V1", 1),
        ]),
    ])
    p.estados_primer_bloque = 10
    p.fasores_por_mitades = True
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        a_bit_eco("REP_LEDS", "ECO_LEDS", "Reposición de leds", "Repuestos", "Sin reponer"),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
        a_sincroniza("SINCRONIZA", "ECO_HORA", "Sincronización horaria"),
    ])
    p.concatenados = [("EST\\SEN", [(1, "Z1_HAB"), (0, "I51_HAB")])]
    cierra_perfil(p)
    return p


def perfil_solo_idiomas():
    """A PUQ whose configuration panel has the language row only: no
    configuration and no user curve."""
    p = perfil_puq()
    p.nombre, p.identificador = "PUQ50010", "PUQ500100E010203"
    p.descripcion = "Unidad de control de posición sin configuración@ solo idiomas"
    p.con_configuracion, p.con_curva, p.con_idiomas = False, False, True
    return p


def perfil_qx():
    """A model with "QX" at characters 1 and 2 of its identifier: the boards it
    carries are read from the device (its matriculation) when a session opens."""
    p = perfil_sef()
    p.nombre, p.identificador = "MQX81000", "MQX8100010010203"
    p.descripcion = "Protección de distancia con tarjetas@ familia QX"
    # Its model code is of no family that scales measures by transformation
    # ratios: they are plain measures here.
    for e in p.estado.estados():
        if e.tipo in (EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM):
            e.tipo, e.cola = EFLOAT, lista(1, 2)
    return p


def perfil_haz():
    p = Perfil("WUD21000", "WUD210000B010203", 4, "Protección de alimentador@ familia HAZ")
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\GEN", "Generales", [
            d_texto("NOMBRE_POS", "Nombre de la posición", 0, 17, "Salida Norte 1"),
            d_texto("NOMBRE_SUB", "Nombre de la subestación", 0, 33),
            d_factor("FAC_INOM", "Intensidad nominal", "A", 0, 1, 5, 4, 5),
            d_factor("FAC_SECUNDARIO", "Factor de secundario", "", 0, 0.1, 10, 0.1, 1),
            d_factor("FAC_INOM_1A", "Intensidad nominal 1 A", "A", 0, 1, 1, 1, 1),
            d_factor("FAC_INOM_5A", "Intensidad nominal 5 A", "A", 0, 5, 5, 1, 5),
            d_enum("SEL_INOM", "Selección de intensidad nominal", 0, 1, [(0, "1 A"), (1, "5 A")], DDWORDENUM_RESET),
            d_bitsimple("HAB_CAMBIO_TABLA", "Cambio de tabla por entrada", 0, "Inhibido", "Permitido", 0),
        ]),
        GrupoAjustes("AJS\\PROT\\50", "Instantáneo de fases", [
            d_bitsimple("I50_HAB", "Habilitación 50", 1, "No", "Sí", 1),
            d_float_fac("I50_ARR", "Arranque 50", "xIn", 1, 0.1, 30, 0.01, 5, 1, ["FAC_INOM"], [], "K"),
            d_float_fac("I50_ARR_RG", "Arranque 50 de rango fijo", "A", 1, 0.5, 150, 0.01, 25, 1, ["FAC_INOM"],
                        ["FAC_SECUNDARIO"], tipo=DFLOAT_CON_FAC_RG_FIX),
            d_float("I50_T", "Temporización 50", "s", 1, 0, 300, 0.01, 0.05),
            d_selector("I50_INOM", "Intensidad nominal del 50", "A", 0, 1, 5, 1, 5, "SEL_INOM",
                       [(0, "FAC_INOM_1A"), (1, "FAC_INOM_5A")]),
        ]),
        GrupoAjustes("AJS\\PROT\\79", "Reenganchador", [
            d_enum("R79_MODO", "Modo del reenganchador", 1, 2, MODO_REENGANCHE, DWORDENUM),
            d_enum("R79_CICLOS", "Número de ciclos", 1, 1, [(1, "1"), (2, "2"), (3, "3"), (4, "4")], DWORDENUM),
            d_float("R79_T_MUERTO", "Tiempo muerto", "s", 1, 0.1, 60, 0.01, 0.5),
        ]),
    ])
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", [
            e_float("ANG_VA", "Ángulo de VA", "º", 1, 1, EFLOAT_ANG360),
            e_re_im("V_A", "Tensión VA", "V", "V_A", "V_A_RE", "V_A_IM", 1),
            e_float("V_A_RE", "Parte real de VA", "V", 1, 1),
            e_float("V_A_IM", "Parte imaginaria de VA", "V", 1, 1),
            e_re_im("V_POS", "Tensión de secuencia directa", "V", "V_A", "V_POS_RE", "V_POS_IM", 1),
            e_float("V_POS_RE", "Parte real de V1", "V", 1, 1),
            e_float("V_POS_IM", "Parte imaginaria de V1", "V", 1, 1),
            e_float("ANG_V_POS", "Ángulo de V1", "º", 1, 1, EFLOAT_ANG360),
        ]),
        GrupoEstado("EST\\CONT", "Contadores", [
            e_entero("N_DISPAROS", "Número de disparos", "", 1, 0),
            e_entero("T_ULT_REENG", "Último reenganche", "", 1, 0, "UNID_FECHA_SEGUNDOS"),
            e_enum_texto("EST_79", "Estado del reenganchador",
                         [(0, "Reposo"), (1, "En ciclo"), (2, "Bloqueado"), (3, "Fuera de servicio")]),
            e_bmp("BLQ_79", "Bloqueo del reenganchador"),
        ]),
    ])
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        a_cont_cero("REP_DISPAROS", "N_DISPAROS", "Puesta a cero del contador de disparos", "", "Cero"),
        a_mando("MANDO_52", "INTERRUPTOR", [("ABRIR_52", "Abrir interruptor", 2), ("CERRAR_52", "Cerrar interruptor", 1)]),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
        a_sincroniza("SINCRONIZA", "ECO_HORA", "Sincronización horaria"),
    ])
    cierra_perfil(p)
    p.mandos = [MANDO_INTERRUPTOR]
    # The device restarts when its restarting settings change and is back
    # after this many seconds.
    p.reset_ms = 18
    # A count read as a plain number besides the enumerated ones; a place of
    # its protection group that no setting of the tree names.
    p.magnitudes = MAGNITUDES_BASICAS + [(102, 102, 90, "", 1, " ", " ", 0, [])]
    p.huecos_orden = {"R79_T_MUERTO": ["UI16"]}
    con_seniales_elegibles(p)
    return p


def con_seniales_elegibles(p):
    """A run of three signal settings, the middle one without tables, that
    choose among the physical inputs ('E') and outputs ('S') of connection
    'C'. Inputs 7 and 8 and output 6 are wired as connection 'V', which no
    setting accepts; the LEDs ('L', connection 'C') are of a class none
    offers. The device's configuration names the signals."""
    no_aceptadas = (0x0107, 0x0108, 0x0206)
    p.seniales = [s[:2] + ("V",) + s[3:] if s[0] in no_aceptadas else s for s in p.seniales]
    p.ajustes.hijos.append(GrupoAjustes("AJS\\SEN", "Señales de maniobra", [
        d_enum_sen("SEN_BLOQUEO", "Señal de bloqueo del 50", 1, "C", "ES", 0x0101),
        d_enum_sen("SEN_ALARMA_EXT", "Señal de alarma externa", 0, "C", "ES", 0x0201),
        d_enum_sen("SEN_DISPARO_EXT", "Señal de disparo externo", 1, "C", "ES", 0x0202),
    ]))
    p.nombres_seniales = [(0x0100 + i, "Entrada %d" % i) for i in range(1, 9)]
    p.nombres_seniales += [(0x0200 + i, "Salida %d" % i) for i in range(1, 7)]
    p.nombres_seniales += [(0x0300 + i, "Led %d" % i) for i in range(1, 9)]


def perfil_kve():
    p = Perfil("AKVE3000", "AKVE30000C010203", 2, "Protección de transformador@ familia KVE")
    # Unit selectors are enumerations with tables: 0 and 1 choose a unit; a
    # phase selector chooses one of the 8 channels (0: none).
    selectores = [d_enum("SEL_UNID_I", "Unidades de intensidad", 1, 0, [(0, "A"), (1, "kA")], DDWORDENUM),
                  d_enum("SEL_UNID_V", "Unidades de tensión", 1, 1, [(0, "V"), (1, "kV")], DDWORDENUM)]
    selectores += [d_enum("SELFASE%s" % f, "Canal de la fase %s" % f, 1, k + 1,
                          [(0, "Ninguno")] + [(i, "Canal %d" % i) for i in range(1, 9)], DDWORDENUM)
                   for k, f in enumerate("ABC")]
    selectores += [d_enum("SELCANAL%d" % i, "Unidad del canal %d" % i, 1, 0, [(0, "Primario"), (1, "Secundario")],
                          DDWORDENUM)
                   for i in range(1, 9)]
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\UNID", "Selectores de unidades", selectores),
        GrupoAjustes("AJS\\PROT\\87", "Diferencial", [
            d_float_unidbit("D87_ARR", "Arranque diferencial", 1, (0.1, 5, 0.01, 0.3), (0.0001, 0.005, 0.00001, 0.0003),
                            "A", "kA", "SEL_UNID_I"),
            d_float_unid3fases("D87_PEND", "Pendiente por fase", 1, (10, 100, 1, 30), (0.1, 1, 0.01, 0.3), "%", "pu",
                               "SELFASE", "SELCANAL"),
            d_enum_unidbit("D87_ESCALON", "Escalón de bloqueo", 1, 0, 10,
                           [(0, "Bajo"), (1, "Medio"), (2, "Alto")], [(10, "Bajo (kA)"), (11, "Alto (kA)")],
                           "A", "kA", "SEL_UNID_I"),
        ]),
        # The device's address on its serial port (set 1, group 0, first) and
        # on the network (set 152, group 10, first): a new one ends the session.
        GrupoAjustes("AJS\\DIRS", "Direcciones", [
            GrupoAjustes("AJS\\DIRS\\SERIE", "Puerto serie", [
                d_int32("IAJSDIRSERIE", "Dirección del equipo en el puerto serie", "", 0, 1, 254, 1, 1)]),
            GrupoAjustes("AJS\\DIRS\\RED", "Red", [
                d_int32("IAJSDIRRED", "Dirección del equipo en la red", "", 0, 1, 254, 1, 1)]),
        ]),
        GrupoAjustes("AJS\\COMS", "Comunicaciones", [
            d_int32("IAJSPERIODOINACTIVIDAD", "Periodo de inactividad", "min", 0, 1, 60, 1, 15),
            d_enum("IAJSMODOREDUNDANCIA", "Modo de redundancia IEC 61850", 0, 0,
                   [(0, "Sin redundancia"), (1, "PRP"), (2, "HSR")], DBYTEENUM),
        ]),
        GrupoAjustes("AJS\\LOG", "Lógica de entradas", [
            d_eds8kve("EDS_LOGICAS", "Entradas lógicas", 0, [4, 4],
                      [(0, "Bloqueo 87"), (1, "Bloqueo 50"), (2, "Disparo externo"), (3, "Reposición"),
                       (4, "Cambio a tabla 2"), (5, "Alarma Buchholz"), (6, "Disparo Buchholz"), (7, "Temperatura")]),
        ]),
    ])
    # The device keeps its differential settings in set 153 group 0 and its
    # unit selectors in set 152 group 9 (52 bytes), the groups whose images
    # the family adjusts before a send; the tree has none of the settings
    # that the adjustment looks for ("IAJSHABCANALANL9" among them).
    p.ubicaciones = {"AJS\\PROT\\87": (153, 0), "AJS\\UNID": (152, 9), "AJS\\DIRS\\SERIE": (1, 0),
                     "AJS\\DIRS\\RED": (152, 10)}
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", [
            Estado("I_DIF_A", "Intensidad diferencial A", "", 0, EFLOAT, "1,3,UNIDBIT,SEL_UNID_I,A,kA"),
            Estado("V_ALTA", "Tensión del lado de alta", "", 0, EFLOAT,
                   "1,2,UNIDGRUPO,2,SEL_UNID_V,SELFASEA,3,SELCANAL1,SELCANAL2,SELCANAL3,V,kV"),
        ]),
        GrupoEstado("EST\\SEN", "Señales", [
            e_bmp("DISP_87", "Disparo diferencial"),
            e_fecha("T_ULT_DISP", "Último disparo", EFECHA_HORA_MAXIM),
        ]),
    ])
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        a_bit_eco("REP_LEDS", "ECO_LEDS", "Reposición de leds", "Repuestos", "Sin reponer"),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
    ])
    con_salidas_leds(p)
    cierra_perfil(p)
    con_registros_completos(p)
    p.seniales = SENIALES_UNIDADES
    return p


def con_salidas_leds(p):
    """Outputs and LEDs on a family that shows their times: four outputs and
    two LEDs, their logic a configuration block of 20 octets an output and 12
    a LED (identifier 320: read by ASDU 181 INF 64, sent by 182)."""
    salidas = [(1, "Disparo 87"), (2, "Disparo 50"), (3, "Alarma Buchholz"), (5, "Disparo Buchholz"),
               (12, "Arranque 87"), (20, "Temperatura alta")]
    leds = [(1, "Disparo"), (2, "Alarma"), (7, "Bloqueo")]
    p.ajustes.hijos.append(GrupoAjustes("AJS\\SDSLEDS", "Salidas y leds", [
        d_sdsleds("IAJSSDSLEDS", "Salidas y leds", 0, [1, 2, 3, 4], salidas, [1, 2], leds)]))


def funciones_xum():
    """Four protection functions with tables in set 2: three groups of 25
    settings (100 bytes each) and one of 65 (260 bytes). A read of them all
    is cut by the 250-byte answer estimate of the family into three passes,
    the last holding only the big group."""
    funciones = []
    for f, n in enumerate((25, 25, 25, 65), 1):
        funciones.append(GrupoAjustes("AJS\\PROT\\F%d" % f, "Función %d" % f, [
            d_float("IAJSPROTF%dA%02d" % (f, i), "Ajuste %d de la función %d" % (i, f), "A", 1, 0, 1000, 0.01, 1)
            for i in range(n)]))
    return GrupoAjustes("AJS\\PROT", "Protección", funciones)


def entradas_goose_xum():
    """The GOOSE inputs of an XUM device: sixteen GOOSE inputs (one card)
    that eight logical inputs take, in a configuration block of 8 + 2
    octets after the card positions' inputs."""
    logicas = [(i, "Señal GOOSE %d" % i, i) for i in range(1, 9)]
    return GrupoAjustes("AJS\\GOOSE", "Entradas GOOSE", [
        d_eds("IAJSUCGOOSE", "Entradas GOOSE", 0, [16], 8, logicas),
    ])


def perfil_xum(con_proteccion=True):
    p = Perfil("RQMA4000", "RQMA40000D010203", 1, "Equipo modular de control y protección@ familia XUM")
    posiciones = []
    estados_pos = []
    for pos in (1, 2, 3):
        # Logical input i goes in octet i of the position's inputs block.
        entradas = [(i, "Entrada %d posición %d" % (i, pos), i) for i in range(1, 17)]
        salidas = [(i, "Salida %d" % i) for i in range(16)]
        leds = [(i, "Led %d" % i) for i in range(8)]
        posiciones.append(GrupoAjustes("AJS\\POSICS\\POSIC%02d" % pos, "Posición %d" % pos, [
            d_float("IAJSPOS%02dPROTFITIPOREDIS" % pos, "Tipo de red posición %d" % pos, "", 0, 0, 3, 1, 0),
            d_bool("IAJSOSCVIEWPOSIC%d" % pos, "Posición %d en los registros" % pos, 0, "No", "Sí", 1 if pos != 2 else 0),
            GrupoAjustes("AJS\\POSICS\\POSIC%02d\\EDSSDSLEDS" % pos, "Entradas@ salidas y leds", [
                d_eds("IAJSPOS%02dEDS" % pos, "Entradas digitales posición %d" % pos, 0, [8, 8], 16, entradas),
                d_sdsleds("IAJSPOS%02dSDSLEDS" % pos, "Salidas y leds posición %d" % pos, 0, [8, 8], salidas, [8],
                          leds),
            ]),
        ]))
        estados_pos.append(GrupoEstado("EST\\POSIC%02d" % pos, "Posición %d" % pos,
                                       [e_texto("EntradaDigitalFisica%03dPos%02d" % (i, pos), "Entrada %d" % i)
                                        for i in range(1, 17)] +
                                       [e_texto("SalidaDigitalFisica%03dPos%02d" % (i, pos), "Salida %d" % i)
                                        for i in range(1, 17)]))
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\GEN", "Generales", [
            d_int32("RT_INTENSIDAD", "Relación de transformación de intensidad", "", 0, 1, 10000, 1, 400),
            d_int32("RT_TENSION", "Relación de transformación de tensión", "", 0, 1, 10000, 1, 200),
            d_bool("HAB_CONTROL", "Control habilitado", 0, "No", "Sí", 1),
        ]),
        # The length a record may have depends on how many records are kept.
        GrupoAjustes("AJS\\OSC", "Oscilografía", [
            d_int32("IAJSOSCCICPF", "Duración de cada registro", "ciclos", 0, 5, 200, 1, 50),
            d_enum("IAJSOSCNUM", "Número de registros", 0, 4, [(n, "%d registros" % n) for n in range(2, 17)],
                   DDWORDENUM),
            # The bars a record carries unless the user chooses otherwise.
            GrupoAjustes("AJS\\OSC\\MASCARAS", "Máscaras", [
                GrupoAjustes("AJS\\OSC\\MASCARAS\\BARRA%d" % barra, "Barra %d" % barra, [
                    d_bool("IAJSOSCVIEWBARRA%d" % barra, "Barra %d en los registros" % barra, 0, "No", "Sí",
                           1 if barra == 1 else 0),
                ]) for barra in range(1, 5)
            ]),
        ]),
        GrupoAjustes("AJS\\POSICS", "Posiciones", posiciones),
    ] + ([funciones_xum(), entradas_goose_xum()] if con_proteccion else []))
    if con_proteccion:
        p.ubicaciones = {"AJS\\PROT\\F%d" % f: (2, f) for f in range(1, 5)}
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", [
            e_fac_rts("P_ACTIVA", "Potencia activa", "MW", 0.001, ["RT_INTENSIDAD", "RT_TENSION"], [], 2),
            e_fac_rts("I_LINEA", "Intensidad de línea", "A", 1, ["RT_INTENSIDAD"], [], 1),
        ]),
    ] + estados_pos)
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        GrupoAcciones("ACC\\MANDOS", "Mandos", [
            a_mando("MANDO_52", "INTERRUPTOR",
                    [("ABRIR_52", "Abrir interruptor", 2), ("CERRAR_52", "Cerrar interruptor", 1)]),
        ]),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
        a_sincroniza("SINCRONIZA", "ECO_HORA", "Sincronización horaria"),
    ])
    cierra_perfil(p)
    p.mandos = [MANDO_INTERRUPTOR]
    if con_proteccion:
        con_registros_completos(p)
        # The family keeps its records in a form of its own (record kind 179).
        p.oscilos = [("OSC_XUM", 123, 179)]
    return p


def perfil_xum_qx():
    """An XUM model whose identifier has "QX" at characters 1 and 2: a live
    session collects which boards each card position carries."""
    p = perfil_xum(con_proteccion=False)
    p.nombre, p.identificador = "RQMA4100", "RQX4100011010203"
    p.descripcion = "Equipo modular con tarjetas@ familia XUM"
    return p


def perfil_puq():
    """Besides its own elements, the groups under which the user groups of a
    configuration file hang: "EST\\MEDS", "EST\\UNIDS", the settings paths of
    the registers and of the syslog protocol, and the actions root "ACS"."""
    p = Perfil("PUQ50000", "PUQ500000E010203", 1, "Unidad de control de posición@ familia PUQ")
    syslog = "AJS\\COMS\\PROTOCOL\\SYSLOG"
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\COM", "Comunicaciones", [
            d_ip("COM_IP", "Dirección IP", 0, "192.168.1.100"),
            d_ip("COM_MASCARA", "Máscara de red", 0, "255.255.255.0", DDIR_IP_MASK),
            d_ip("COM_PASARELA", "Pasarela", 0, "192.168.1.1", DDIR_IP_ASCII),
            d_mac("COM_MAC", "Dirección MAC", 0, "00-1A-2B-3C-4D-5E", "00-1A-2B-00-00-00", "00-1A-2B-FF-FF-FF"),
            d_mac("COM_MAC_RED", "Dirección MAC de la red de respaldo", 0, "00-1A-2B-3C-4D-5F"),
            d_enum("COM_VELOCIDAD", "Velocidad del puerto", 0, 3,
                   [(0, "1200"), (1, "2400"), (2, "4800"), (3, "9600"), (4, "19200"), (5, "38400")], DBYTEENUM),
        ]),
        GrupoAjustes("AJS\\GEN", "Generales", [
            d_hora("HORA_INFORME", "Hora del informe diario", 0, "23:30"),
            d_enum_med("MED_PANTALLA", "Magnitud mostrada en pantalla", 0, "MA", 1),
            # Every signal of the device is of connection 'C': the alarm is
            # chosen among its outputs ('S') and its alarm signal ('Y').
            d_enum_sen("SEN_ALARMA", "Señal de alarma", 0, "C", "SY", 0x0402),
            d_bits("BITS_SUCESOS", "Sucesos habilitados", 0, 2,
                   [(0, "Arranques", "No", "Sí", 1), (3, "Disparos", "No", "Sí", 1), (9, "Alarmas", "No", "Sí", 0)]),
            d_mascaras("MASC_REGISTRO", "Máscaras de registro", 0, [
                (1, "Sucesos de protección", [(0, "Arranques"), (1, "Disparos")]),
                (2, "Sucesos de control", [(0, "Mandos"), (5, "Enclavamientos"), (31, "Alarmas")]),
            ]),
            d_factor("FAC_TENSION", "Tensión nominal", "V", 0, 100, 130, 1, 110),
            d_float_fac("V_MIN", "Tensión mínima", "xVn", 0, 0.5, 1, 0.01, 0.8, 1, ["FAC_TENSION"]),
            d_enum("MODO_LOCAL", "Modo de mando", 0, 0, [(0, "Local"), (1, "Remoto"), (2, "Local y remoto")],
                   DDWORDENUM),
            # The rated current scales the currents of the device's own records.
            d_float("IAJSNOMINAL_IABC", "Intensidad nominal de fases", "A", 0, 1, 5, 4, 1),
        ]),
        GrupoAjustes("AJS\\AJSREGS", "Registros", [
            GrupoAjustes("AJS\\AJSREGS\\ASUCS", "Sucesos", [
                GrupoAjustes("AJS\\AJSREGS\\ASUCS\\MSUC", "Máscaras de sucesos", [
                    d_bool("SUC_REGISTRO", "Registro de sucesos", 0, "No", "Sí", 1),
                ]),
            ]),
        ]),
        GrupoAjustes("AJS\\COMS", "Protocolos", [
            GrupoAjustes("AJS\\COMS\\PROTOCOL", "Protocolo", [
                GrupoAjustes(syslog, "Syslog", [
                    d_int32("SYSLOG_PUERTO", "Puerto del servidor syslog", "", 0, 1, 65535, 1, 514),
                    GrupoAjustes(syslog + "\\MSOE", "Mensajes de sucesos", [
                        d_bool("SYSLOG_SOE", "Envío de sucesos", 0, "No", "Sí", 1),
                    ]),
                    GrupoAjustes(syslog + "\\MFCLT", "Mensajes de faltas", [
                        d_bool("SYSLOG_FALTAS", "Envío de faltas", 0, "No", "Sí", 0),
                    ]),
                    GrupoAjustes(syslog + "\\MSVRT", "Severidad", [
                        d_enum("SYSLOG_SEVERIDAD", "Severidad mínima", 0, 4,
                               [(0, "Emergencia"), (3, "Error"), (4, "Aviso"), (6, "Información")], DBYTEENUM),
                    ]),
                ]),
            ]),
        ]),
    ])
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", [
            e_float("V_BARRAS", "Tensión de barras", "V", 1, 1),
            e_entero("N_MANIOBRAS", "Número de maniobras", "", 1, 0),
            e_bmp("POS_52", "Posición del interruptor", 20, 21),
        ]),
        GrupoEstado("EST\\MEDS", "Medidas de línea", [e_float("I_LINEA", "Intensidad de línea", "A", 1, 2)]),
        GrupoEstado("EST\\UNIDS", "Unidades", [e_bmp("ARR_50", "Arranque 50", 10, 11)]),
        # States named after a magnitude (SA) or a signal (SD) of the device.
        GrupoEstado("EST\\SAS", "Señales del equipo", [
            e_float("SA_IA", "SA_0x0001", "A", 1, 2),
            e_float("SA_VA", "SA_0x0005", "V", 1, 1),
            e_bmp("SD_ENT1", "SD_0x0101"),
        ]),
    ])
    p.acciones = GrupoAcciones("ACS", "Acciones", [
        a_bit_eco("REP_ALARMAS", "ECO_ALARMAS", "Reposición de alarmas", "Repuestas", "Activas"),
        a_cont_cero("REP_MANIOBRAS", "N_MANIOBRAS", "Puesta a cero de maniobras", "", "Cero"),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
    ])
    cierra_perfil(p)
    # Self-powered relays list their records with the channel counts (228) and
    # keep them in a form of their own (179).
    p.oscilos = [("OSC_PUQ", 228, 179)]
    # Its configuration panel has all three rows.
    p.con_curva, p.con_idiomas = True, True
    # Its oscillography channels are the bay's measurements alone.
    p.canales = p.canales[:2]
    # A count read as a plain number besides the enumerated ones.
    p.magnitudes = MAGNITUDES_BASICAS + [(102, 102, 90, "", 1, " ", " ", 0, [])]
    # The device's own data between the listed elements: its alarm word after
    # the bay states, then the number of analog signals and each one's number
    # before its value; in its settings group, places of other settings.
    p.huecos_estado = {"I_LINEA": ["BS32ARRAY"], "SA_IA": ["UI16", "UI16"], "SA_VA": ["UI16"]}
    p.orden_imagen_estado = ["V_BARRAS", "N_MANIOBRAS", "POS_52", "I_LINEA", "ARR_50", "SD_ENT1", "SA_IA", "SA_VA"]
    p.huecos_orden = {"MODO_LOCAL": ["UI32"], "SYSLOG_PUERTO": ["UI16", "BOL"]}
    return p


# ---- the full profile -------------------------------------------------------------------------


def funcion_sobreintensidad(prefijo, nombre, unidad):
    return GrupoAjustes("AJS\\PROT\\%s" % prefijo, nombre, [
        d_bool("%s_HAB" % prefijo, "Habilitación %s" % prefijo, 1, "No", "Sí", 0),
        d_float("%s_ARR" % prefijo, "Arranque %s" % prefijo, unidad, 1, 0.05, 40, 0.01, 1, "KH"),
        d_enum("%s_CURVA" % prefijo, "Curva %s" % prefijo, 1, 1, CURVAS, DBYTEENUM),
        d_factor("%s_DIAL" % prefijo, "Índice de tiempo %s" % prefijo, "", 1, 0.05, 10, 0.01, 1),
        d_float("%s_T" % prefijo, "Tiempo fijo %s" % prefijo, "s", 1, 0, 100, 0.01, 0.3),
        d_enum("%s_DIR" % prefijo, "Direccionalidad %s" % prefijo, 1, 0, DIRECCION, DBYTEENUM),
        d_bool("%s_PAR" % prefijo, "Par de bloqueo %s" % prefijo, 1, "No", "Sí", 0),
    ])


def comprobaciones_relacionadas_completo():
    """Related-settings checks under names the program knows, each reading
    settings of the complete sample; its defaults pass every one."""
    return [("ISGREATERTHAN", ["R79_T_TRI", "R79_T_MONO"]),
            ("ISGREATERTHANOREQUALTO", ["BF_T2", "BF_T1"]),
            ("CHKVREGBANDS", ["V59_ARR", "V27_ARR"]),
            ("CHKRECWINDOWFRAME", ["OSC_PREFALTA", "COM_HORA_SINCRO"])]


def grupos_lista_ajustes():
    """Two groups for the settings list: one whose settings are partly with
    and partly without tables, and one with nothing in it."""
    return [
        GrupoAjustes("AJS\\MIXTO", "Ajustes mixtos", [
            d_float("MIX_T%d" % i, "Temporización %s %d" % ("por tabla" if tablas else "común", i), "s", tablas,
                    0, 10, 0.01, defecto)
            for i, (tablas, defecto) in enumerate(((0, 0.5), (1, 1.2), (1, 0.5), (0, 2.0)), 1)
        ]),
        GrupoAjustes("AJS\\VACIO", "Grupo vacío", []),
    ]


def perfil_lista_ajustes():
    """LPDF7200 with the settings list's two groups after its own."""
    p = perfil_completo()
    p.ajustes.hijos += grupos_lista_ajustes()
    return p


def perfil_haz_opciones():
    """The HAZ sample with choices to edit: booleans whose text of 1 sorts
    first, a long list in an order that is not alphabetical, and two alike
    selectors that each choose the factor of a setting."""
    p = perfil_haz()
    opciones = [d_bool("OPC_ACTIVA_%d" % i, "Función %d activa" % i, 1, "Inactiva", "Activa", 0) for i in (1, 2)]
    opciones.append(d_enum("OPC_CURVA", "Curva", 1, 0, [(i, "Curva %s" % chr(ord("N") - i)) for i in range(14)],
                           DDWORDENUM))
    for s in "AB":
        opciones += [d_factor("FAC_%s0" % s, "Factor %s primario" % s, "A", 0, 1, 1, 1, 1),
                     d_factor("FAC_%s1" % s, "Factor %s secundario" % s, "A", 0, 5, 5, 1, 5),
                     d_enum("SEL_%s" % s, "Selección de factor %s" % s, 0, 1, [(0, "Primario"), (1, "Secundario")],
                            DDWORDENUM),
                     d_selector("FAC_SEL_%s" % s, "Factor elegido %s" % s, "A", 0, 1, 5, 1, 5, "SEL_%s" % s,
                                [(0, "FAC_%s0" % s), (1, "FAC_%s1" % s)])]
    p.ajustes.hijos.append(GrupoAjustes("AJS\\OPC", "Opciones", opciones))
    return p


def perfil_texto_sin_resolver():
    """LPDF7200 whose last phasor state has a text the dictionary left
    unresolved, as a device's profile may bring it: the lists name such a
    state by its acronym. The state keeps its place in the state image."""
    p = perfil_completo()
    fasores = next(g for g in p.estado.hijos if g.acro == "EST\\FAS")
    assert fasores.hijos[-1].tipo == EBIT_TEXTO
    fasores.hijos[-1] = e_texto("TXT_SIN_RESOLVER", "<<<<TXT_SIN_RESOLVER>>>>")
    return p


def perfil_completo():
    p = Perfil("LPDF7200", "LPDF72000F010203", 4, "Protección de línea y reenganchador@ perfil completo")
    generales = GrupoAjustes("AJS\\GEN", "Generales", [
        d_bool("GEN_EN_SERVICIO", "Equipo en servicio", 0, "No", "Sí", 1),
        d_texto("GEN_NOMBRE", "Nombre de la posición", 0, 33, "Línea Aldeavieja 220 kV"),
        d_float("GEN_FREC", "Frecuencia nominal", "Hz", 0, 50, 60, 10, 50),
        d_int32("RT_INTENSIDAD", "Relación de transformación de intensidad", "", 0, 1, 10000, 1, 400),
        d_int32("RT_TENSION", "Relación de transformación de tensión", "", 0, 1, 10000, 1, 2000),
        d_int32("RT_NEUTRO", "Relación de transformación de neutro", "", 0, 1, 10000, 1, 400),
        d_float("GEN_LONGITUD", "Longitud de la línea", "km", 0, 0.1, 500, 0.1, 42.5),
        d_float("GEN_Z1_MOD", "Impedancia de secuencia directa", "Ohm", 0, 0.01, 300, 0.01, 16.8),
        d_float("GEN_Z1_ANG", "Ángulo de la impedancia directa", "º", 0, 45, 90, 0.1, 78.5),
        d_float("GEN_K0", "Factor de compensación homopolar", "", 0, 0, 5, 0.01, 0.67),
        d_enum("SEL_MEDIDA", "Selección de medida", 0, 0, [(0, "Primario"), (1, "Secundario")], DDWORDENUM),
        d_enum("GEN_TABLA_DEF", "Tabla activa por defecto", 0, 0, [(i, "Tabla %d" % (i + 1)) for i in range(4)],
               DDWORDENUM),
    ])
    zonas = []
    for z, (r, x, t) in enumerate([(8.0, 14.0, 0), (12.0, 22.0, 0.4), (20.0, 35.0, 1.0), (25.0, 40.0, 2.0)], 1):
        zonas.append(GrupoAjustes("AJS\\PROT\\21\\Z%d" % z, "Zona %d" % z, [
            d_bool("Z%d_HAB" % z, "Habilitación zona %d" % z, 1, "No", "Sí", 1 if z < 4 else 0),
            d_float("Z%d_X" % z, "Alcance reactivo zona %d" % z, "Ohm", 1, 0.05, 250, 0.01, x, "KH"),
            d_float("Z%d_R_FASES" % z, "Alcance resistivo entre fases zona %d" % z, "Ohm", 1, 0.05, 250, 0.01, r),
            d_float("Z%d_R_TIERRA" % z, "Alcance resistivo a tierra zona %d" % z, "Ohm", 1, 0.05, 250, 0.01, r * 1.5),
            d_float("Z%d_T_FASES" % z, "Temporización entre fases zona %d" % z, "s", 1, 0, 10, 0.01, t),
            d_float("Z%d_T_TIERRA" % z, "Temporización a tierra zona %d" % z, "s", 1, 0, 10, 0.01, t),
            d_enum("Z%d_DIR" % z, "Dirección zona %d" % z, 1, 2 if z == 4 else 1, DIRECCION, DBYTEENUM),
        ]))
    distancia = GrupoAjustes("AJS\\PROT\\21", "Distancia", [
        d_enum("D21_ESQUEMA", "Esquema de teleprotección", 1, 0,
               [(0, "Básico"), (1, "Subalcance permisivo"), (2, "Sobrealcance permisivo"), (3, "Bloqueo"),
                (4, "Desbloqueo")], DBYTEENUM),
        d_float("D21_ANG_CARGA", "Ángulo de la zona de carga", "º", 1, 5, 60, 1, 30),
        d_float("D21_R_CARGA", "Resistencia de la zona de carga", "Ohm", 1, 1, 500, 0.01, 60),
    ] + zonas)
    tension = GrupoAjustes("AJS\\PROT\\27_59", "Tensión", [
        d_bool("V27_HAB", "Habilitación mínima tensión", 1, "No", "Sí", 0),
        d_float("V27_ARR", "Arranque mínima tensión", "V", 1, 10, 150, 0.1, 50),
        d_float("V27_T", "Temporización mínima tensión", "s", 1, 0, 100, 0.01, 2),
        d_bool("V59_HAB", "Habilitación máxima tensión", 1, "No", "Sí", 0),
        d_float("V59_ARR", "Arranque máxima tensión", "V", 1, 50, 200, 0.1, 75),
        d_float("V59_T", "Temporización máxima tensión", "s", 1, 0, 100, 0.01, 1),
    ])
    frecuencia = GrupoAjustes("AJS\\PROT\\81", "Frecuencia", [
        d_bool("F81_HAB_%d" % i, "Habilitación escalón %d de frecuencia" % i, 1, "No", "Sí", 0) for i in (1, 2)
    ] + [d_float("F81_ARR_%d" % i, "Arranque escalón %d de frecuencia" % i, "Hz", 1, 45, 65, 0.01, 49 - i / 2)
         for i in (1, 2)] + [d_float("F81_T_%d" % i, "Temporización escalón %d" % i, "s", 1, 0, 60, 0.01, 0.2)
                             for i in (1, 2)])
    reenganche = GrupoAjustes("AJS\\PROT\\79", "Reenganchador", [
        d_enum("R79_MODO", "Modo del reenganchador", 1, 1, MODO_REENGANCHE, DWORDENUM),
        d_enum("R79_CICLOS", "Número de ciclos", 1, 1, [(1, "1"), (2, "2"), (3, "3"), (4, "4")], DWORDENUM),
        d_float("R79_T_MONO", "Tiempo muerto monofásico", "s", 1, 0.1, 10, 0.01, 0.8),
        d_float("R79_T_TRI", "Tiempo muerto trifásico", "s", 1, 0.1, 60, 0.01, 1.5),
        d_float("R79_T_REPOSICION", "Tiempo de reposición", "s", 1, 1, 300, 0.1, 30),
        d_float("R79_T_BLOQUEO", "Tiempo de bloqueo tras cierre manual", "s", 1, 0, 300, 0.1, 10),
        d_bool("R79_SINCRO", "Comprobación de sincronismo", 1, "No", "Sí", 1),
    ])
    fallo = GrupoAjustes("AJS\\PROT\\50BF", "Fallo de interruptor", [
        d_bool("BF_HAB", "Habilitación fallo de interruptor", 1, "No", "Sí", 1),
        d_float("BF_ARR", "Arranque de intensidad", "A", 1, 0.05, 5, 0.01, 0.2),
        d_float("BF_T1", "Temporización de redisparo", "s", 1, 0, 1, 0.01, 0.05),
        d_float("BF_T2", "Temporización de disparo a barras", "s", 1, 0, 1, 0.01, 0.15),
    ])
    oscilo = GrupoAjustes("AJS\\OSC", "Oscilografía", [
        d_float("OSC_PREFALTA", "Ciclos de prefalta", "ciclos", 0, 1, 20, 1, 5),
        d_float("OSC_LONGITUD", "Longitud del registro", "ciclos", 0, 10, 200, 1, 50),
        d_enum_med("OSC_MAG_DISPARO", "Magnitud de arranque por nivel", 0, "MA", 1),
        d_enum_sen("OSC_SEN_DISPARO", "Señal de arranque externa", 0, "C", "AD", 0x0401),
        d_bits("OSC_DISPAROS", "Arranques de oscilografía", 0, 1,
               [(0, "Disparo", "No", "Sí", 1), (1, "Arranque", "No", "Sí", 1), (2, "Entrada externa", "No", "Sí", 0),
                (7, "Orden remota", "No", "Sí", 1)]),
        d_mascaras("OSC_MASC_CANALES", "Canales digitales registrados", 0, [
            (1, "Protección", [(0, "Disparo 21"), (1, "Disparo 67N"), (2, "Reenganche")]),
            (2, "Entradas", [(i, "Entrada %d" % (i + 1)) for i in range(8)]),
        ]),
    ])
    comunicaciones = GrupoAjustes("AJS\\COM", "Comunicaciones", [
        d_ip("COM_IP", "Dirección IP", 0, "10.20.30.40"),
        d_ip("COM_MASCARA", "Máscara de red", 0, "255.255.0.0", DDIR_IP_MASK),
        d_ip("COM_PASARELA", "Pasarela", 0, "10.20.0.1", DDIR_IP_ASCII),
        d_mac("COM_MAC", "Dirección MAC", 0, "00-1A-2B-10-20-30"),
        d_int32("COM_DIRECCION", "Dirección PROCOME", "", 0, 0, 254, 1, 1),
        d_hora("COM_HORA_SINCRO", "Hora de sincronización diaria", 0, "03:00"),
    ])
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        generales,
        GrupoAjustes("AJS\\PROT", "Protección", [
            distancia, funcion_sobreintensidad("I51", "Sobreintensidad de fases", "A"),
            funcion_sobreintensidad("I51N", "Sobreintensidad de neutro", "A"),
            funcion_sobreintensidad("I67N", "Direccional de neutro", "A"), tension, frecuencia, reenganche, fallo,
        ]),
        oscilo, comunicaciones,
    ])
    medidas = [e_fac_rts("I%s" % f, "Intensidad fase %s" % f, "A", 1, ["RT_INTENSIDAD"], [], 2) for f in "ABC"]
    medidas += [e_fac_rts("IN", "Intensidad de neutro", "A", 1, ["RT_NEUTRO"], [], 2)]
    medidas += [e_fac_enum("V%s" % f, "Tensión fase %s" % f, "V", 1, "SEL_MEDIDA", [["RT_TENSION"], ["GEN_FREC"]], 1)
                for f in "ABC"]
    medidas += [e_float("P", "Potencia activa", "MW", 1, 2), e_float("Q", "Potencia reactiva", "Mvar", 1, 2),
                e_float("FREC", "Frecuencia", "Hz", 1, 3), e_float("ANG_VA", "Ángulo de VA", "º", 1, 1, EFLOAT_ANG360)]
    senales = [e_bmp("DISP_%s" % u, "Disparo %s" % u, 237, 183) for u in ("21", "51", "51N", "67N", "27", "59", "81")]
    senales += [e_texto("EQ_LISTO", "Equipo listo"), e_texto("R79_EN_CICLO", "Reenganchador en ciclo"),
                e_enum_texto("EST_79", "Estado del reenganchador",
                             [(0, "Reposo"), (1, "En ciclo"), (2, "Bloqueado"), (3, "Fuera de servicio")])]
    contadores = [e_entero("N_DISPAROS", "Número de disparos", "", 1, 0),
                  e_entero("N_REENGANCHES", "Número de reenganches", "", 1, 0),
                  e_fecha("ULT_DISP", "Fecha del último disparo"),
                  e_entero("T_ULT_REENG", "Último reenganche", "", 1, 0, "UNID_FECHA_SEGUNDOS")]
    # After the older groups, so that their place in the state image stays.
    potencias = [e_entero("COSFI", "Factor de potencia", "", 0.01, 2),
                 e_fac_rts("POTA", "Potencia activa trifásica", "MW", 0.001, ["RT_INTENSIDAD"], [], 2),
                 e_fac_rts("POTR", "Potencia reactiva trifásica", "Mvar", 0.001, ["RT_INTENSIDAD"], [], 2)]
    pendientes = [e_entero("REGSPEND\\%s" % r, "%s pendientes" % t, "", 1, 0)
                  for r, t in (("Sucesos", "Sucesos"), ("Faltas", "Faltas"), ("Historicos", "Históricos"),
                               ("Oscilos", "Oscilos"))]
    fasores = [e_re_im("FASOR_VA", "Fasor de tensión VA", "V", "FASOR_VA", "FASOR_VA_RE", "FASOR_VA_IM", 0),
               e_re_im("FASOR_IA", "Fasor de intensidad IA", "A", "FASOR_VA", "FASOR_IA_RE", "FASOR_IA_IM", 0),
               e_ang_ang("ANG_IA_VA", "Ángulo de IA respecto de VA", "FASOR_VA", 1),
               e_float("ANG_VB", "Ángulo de VB", "º", 1, 2, EFLOAT_ANG360),
               e_float("I_TOMA", "Intensidad diferencial", "UNID_VECESTOMA_AMPERIOS", 1, 2),
               e_texto("FAS_SIN_REFERENCIA", "Fasores sin referencia horaria")]
    resumenes = [
        GrupoEstado("EST\\RES\\ACT", "Protecciones en disparo", [
            e_bmp("RES_ACT_1", "Disparo fase A", 237, 183), e_bmp("RES_ACT_2", "Disparo fase B", 237, 183)]),
        GrupoEstado("EST\\RES\\REP", "Protecciones en reposo", [
            e_bmp("RES_REP_1", "Arranque fase A", 237, 183), e_bmp("RES_REP_2", "Arranque fase B", 237, 183)]),
        GrupoEstado("EST\\RES\\MIX", "Señales de distinto tipo", [
            e_bmp("RES_MIX_1", "Interruptor", 192, 251), e_bmp("RES_MIX_2", "Alarma", 237, 183)]),
    ]
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\MED", "Medidas", medidas),
        GrupoEstado("EST\\SEN", "Señales", senales, concatenados=[(1, "R79_MODO")]),
        GrupoEstado("EST\\CONT", "Contadores", contadores),
        GrupoEstado("EST\\POT", "Potencias", potencias, numero=232),
        GrupoEstado("EST\\REGS", "Registros pendientes", pendientes, numero=230),
        GrupoEstado("EST\\FAS", "Fasores y ángulos", fasores, numero=222),
        GrupoEstado("EST\\RES", "Resúmenes", resumenes, numero=226),
    ])
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        GrupoAcciones("ACC\\REP", "Reposiciones", [
            a_bit_eco("REP_LEDS", "ECO_LEDS", "Reposición de leds", "Repuestos", "Sin reponer"),
            a_cont_cero("REP_DISPAROS", "N_DISPAROS", "Puesta a cero del contador de disparos", "", "Cero"),
            a_cont_cero("REP_REENGANCHES", "N_REENGANCHES", "Puesta a cero de reenganches", "", "Cero"),
        ]),
        GrupoAcciones("ACC\\MANDOS", "Mandos", [
            a_mando("MANDO_52", "INTERRUPTOR",
                    [("ABRIR_52", "Abrir interruptor", 2), ("CERRAR_52", "Cerrar interruptor", 1)]),
            a_mando("MANDO_79", "REENGANCHADOR",
                    [("BLOQUEAR_79", "Bloquear reenganchador", 1), ("DESBLOQUEAR_79", "Desbloquear reenganchador", 2)]),
        ]),
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
        a_sincroniza("SINCRONIZA", "ECO_HORA", "Sincronización horaria"),
    ])
    cierra_perfil(p)
    # The CID tool numbers signals and magnitudes as the device does: its
    # user ones start at these.
    p.bases_com = (2048, 256)
    p.mandos = [MANDO_INTERRUPTOR, ("REENGANCHADOR", "Reenganchador", ["ECO_79_BLOQUEADO"],
                                    [("Desbloqueado", 1, 0), ("Bloqueado", 1, 1)])]
    # The group's own line names the mode too: it is shown once. Each setting
    # is shown with its name.
    p.concatenados = [("EST\\SEN", [(1, "R79_MODO"), (1, "R79_CICLOS")])]
    # The device reads the user states of its sample configuration
    # (texto_configuracion) like its own.
    p.estados_usuario = [("USR_S", "FLOAT", "R32IEEESTD754")] + [("USR_E%d" % i, "BIT", "BOL") for i in range(1, 5)]
    p.relacionados = [("ZONAS_CRECIENTES", ["Z1_X", "Z2_X", "Z3_X", "Z4_X"]),
                      ("TIEMPOS_79", ["R79_T_MONO", "R79_T_TRI", "R79_T_REPOSICION"])]
    p.relacionados += comprobaciones_relacionadas_completo()
    p.textos = ([("Ajustes", "Ajustes"), ("Estado", "Estado")],
                [(1, "IA"), (2, "IB"), (3, "IC"), (4, "IN")],
                [(1, "Arranque"), (2, "Disparo"), (3, "Reenganche"), (10, "Arranque 21"), (11, "Disparo 21"),
                 (12, "Arranque 67N"), (20, "Cierre manual"), (30, "Entrada 1"), (31, "Orden de sincronización"),
                 (32, "Entrada 1 repuesta"), (33, "Alarma repuesta")],
                [(1, "A"), (2, "V")],
                [(0x0400, "Arranque 50", "Pickup 50", "ARR50"), (0x0401, "Disparo 50", "Trip 50", "DISP50"),
                 (0x0402, "Alarma", "Alarm", "ALARMA"), (0x0403, "Otros", "Others", "OTROS")])
    # Its configuration names what the device's records carry: its events,
    # every magnitude of its table (the program's data file lacks some and
    # names 21 otherwise: here 21 and 22 are measures, 100 and 101 the fault
    # and trip types) and every signal of its resource table.
    p.textos_configuracion = (
        p.textos[2],
        [(1, "Intensidad fase A"), (2, "Intensidad fase B"), (3, "Intensidad fase C"), (4, "Intensidad de neutro"),
         (5, "Tensión fase A"), (6, "Tensión fase B"), (7, "Tensión fase C"), (8, "Frecuencia"),
         (21, "Intensidad de secuencia inversa"), (22, "Tensión de secuencia inversa"), (100, "Tipo de falta"),
         (101, "Tipo de disparo")],
        [(0x0100 + i, "Entrada %d" % i) for i in range(1, 9)] + [(0x0200 + i, "Salida %d" % i) for i in range(1, 7)] +
        [(0x0300 + i, "Led %d" % i) for i in range(1, 9)] +
        [(0x0400, "Arranque 50"), (0x0401, "Disparo 50"), (0x0402, "Alarma"), (0x0403, "Otros")])
    p.tipos_sucesos = [1, 2, 3, 10, 11, 12, 20]
    con_registros_completos(p)
    # The states of the status views' groups come in a block of their own.
    p.estados_primer_bloque = 25
    p.fasores_por_mitades = True
    # Degrees in a range of their own: the degree rule of the angles applies.
    p.rangos_unidades = RANGOS_UNIDADES + [[("º", "º", 1)]]
    # The logic of the inputs, the outputs and the two LED blocks, and the
    # configurations of the inputs (38 bytes, changed only after the user
    # confirms the front-panel option) and of the outputs and LEDs (14 bytes),
    # read by ASDU 181 and sent by ASDU 182.
    p.items_logica = [("LOG_ENTRADAS", "EDIG", "LOGICA", "TPAJLOGICA", 0, 0, 0),
                      ("LOG_SALIDAS", "SDIG", "LOGICA", "TPAJLOGICA", 0, 0, 1),
                      ("LOG_LEDS_1", "LEDS", "LOGICA", "TPAJLOGICA", 0, 0, 2),
                      ("LOG_LEDS_2", "LEDS", "LOGICA", "TPAJLOGICA", 0, 0, 3),
                      ("CONF_ENTRADAS", "BYTE38ARRAY", "BYTE38ARRAY", "TPAJLOGICACONAVISO", 181, 182, 33),
                      ("CONF_SALIDAS_LEDS", "BYTE14ARRAY", "BYTE14ARRAY", "TPAJLOGICA", 181, 182, 22)]
    # Records by descriptor (180) from the ASDU 123 list, in parts (229) from
    # the ASDU 228 list, and by the disturbance transfer (24).
    p.oscilos = [("OSC_DESCRIPTOR", 123, 180), ("OSC_PARTES", 228, 229), ("OSC_PERTURBACION", 123, 24)]
    con_fileset_completo(p)
    # The pickup of unit 50 names its trip signal (its second further
    # number), by which a fault record's signals are paired.
    p.seniales = [s[:6] + ("0x0401",) if s[0] == 0x0400 else s for s in p.seniales]
    return p


def con_fileset_completo(p):
    """The full profile accepts fileSet files. Its FILESET names a setting of
    every type a fileSet file carries, with and without tables, through each
    value conversion, and ends with a multi-signal group of three. Signals
    and magnitudes of the user ranges (from the user offsets, numbered on
    the device from its communication bases) are among the values."""
    acepta_fileset(p)
    p.seniales = p.seniales + [(0x4020, 2048 + 0x20, "C", "N", "C"), (0x4021, 2048 + 0x21, "C", "N", "C")]
    p.magnitudes = p.magnitudes + [(0x820, 256 + 0x20, 91, "MVA", 1, "M", " ", 2, [])]
    # A magnitude the CID tool names by a text of its own, looked up whole.
    p.identificadores_mag = {8: "0C0008"}
    p.ajustes.hijos.append(GrupoAjustes("AJS\\ARR", "Arranques externos", [
        d_enum_sen("ARR_SEN_1", "Primera señal de arranque", 0, "C", "EC", 0x0101),
        d_enum_sen("ARR_SEN_2", "Segunda señal de arranque", 0, "C", "EC", 0x0102),
        d_enum_sen("ARR_SEN_3", "Tercera señal de arranque", 0, "C", "EC", 0x4020),
        d_enum_sen("ARR_SEN_USR", "Señal de usuario de arranque", 0, "C", "EC", 0x4021),
        d_enum_med("ARR_MAG_USR", "Magnitud de usuario de arranque", 0, "M", 0x820),
        d_enum_med("ARR_MAG_FREC", "Magnitud de frecuencia de arranque", 0, "M", 8),
        d_bitsimple("ARR_REMOTO", "Arranque por orden remota", 0, "No", "Sí", 1),
        GrupoAjustes("AJS\\ARR\\TAB", "Arranques por tabla", [
            d_bitsimple("ARR_T_HAB", "Arranque externo en la tabla", 1, "No", "Sí", 0),
        ]),
    ]))
    # Their own protocol groups, so that the groups of the other settings
    # keep their places.
    p.ubicaciones = dict(p.ubicaciones, **{"AJS\\ARR": (1, 30), "AJS\\ARR\\TAB": (2, 30)})
    p.fileset = [("10", "Z1_X", "SETFLOATNUMDEC", 1, 2), ("11", "Z1_HAB", "NULL", 0),
                 ("12", "ARR_T_HAB", "NULL", 0), ("15", "Z2_T_FASES", "SETFLOATNUMDEC", 1, 2),
                 ("20", "GEN_EN_SERVICIO", "NULL", 0), ("21", "GEN_NOMBRE", "NULL", 0),
                 ("22", "GEN_FREC", "SETFLOATNUMDEC", 1, 2), ("23", "RT_INTENSIDAD", "NULL", 0),
                 ("24", "SEL_MEDIDA", "NULL", 0), ("25", "COM_IP", "NULL", 0), ("26", "COM_MASCARA", "NULL", 0),
                 ("27", "COM_PASARELA", "NULL", 0), ("28", "COM_MAC", "NULL", 0),
                 ("29", "COM_HORA_SINCRO", "NULL", 0), ("30", "ARR_REMOTO", "NULL", 0),
                 ("31", "OSC_MAG_DISPARO", "CONVERTMAGTOINTID", 2, "MA", 1),
                 ("32", "ARR_MAG_USR", "CONVERTMAGTOINTID", 0), ("33", "ARR_MAG_FREC", "CONVERTMAGTOINTID", 0),
                 ("34", "ARR_SEN_USR", "CONVERTSIGNALTOINTID", 0), ("35", "OSC_SEN_DISPARO", "NULL", 0),
                 ("36", "GEN_LONGITUD", "NULL", 0)]
    # The device keeps its FILESET sorted by intId: the group is its end.
    p.fileset += [("90", "ARR_SEN_%d" % (k + 1), "CONVERTMULTISIGUID", 2, "SIG", k) for k in range(3)]
    # The names of the signals the starts choose from, in the profile's texts
    # and in those of its configuration, which replace them.
    p.nombres_seniales = [(0x0101, "Entrada 1"), (0x0102, "Entrada 2"), (0x0103, "Entrada 3"),
                          (0x4020, "Arranque de usuario"), (0x4021, "Bloqueo de usuario")]
    textos, mags, sucesos, unidades, seniales = p.textos
    p.textos = (textos, mags, sucesos, unidades + p.nombres_seniales, seniales)


# ---- the large profile for benchmarks ---------------------------------------------------------


def perfil_grande(escala=1, n_funciones=None, n_generales=None, nombre=None):
    """More than 5,000 settings over six tables: 48 functions of 105 settings with
    tables (30,240 request elements for all tables) and 240 without. With
    escala 2, twice the functions and general groups (10,560 settings) and the
    same state and actions, to see how opening grows with the settings. The
    counts of functions and of general groups (of 60 settings) may be given
    instead, with the model's name."""
    if nombre is None:
        nombre = "LPDF9900" if escala == 1 else "LPDF99%02d" % escala
    if n_funciones is None:
        n_funciones = 48 * escala
    if n_generales is None:
        n_generales = 4 * escala
    p = Perfil(nombre, nombre + "0A0B0C0D", 6, "Perfil grande de pruebas de rendimiento")
    funciones = []
    for fn in range(n_funciones):
        hijos = []
        for i in range(105):
            acro = "F%02d_A%03d" % (fn, i)
            tipo = i % 5
            if tipo == 0:
                hijos.append(d_bool(acro, "Habilitación %d de la función %d" % (i, fn), 1, "No", "Sí", 0))
            elif tipo == 1:
                hijos.append(d_float(acro, "Arranque %d de la función %d" % (i, fn), "A", 1, 0.05, 40, 0.01, 1, "K"))
            elif tipo == 2:
                hijos.append(d_float(acro, "Temporización %d de la función %d" % (i, fn), "s", 1, 0, 100, 0.01, 0.3))
            elif tipo == 3:
                hijos.append(d_enum(acro, "Curva %d de la función %d" % (i, fn), 1, 1, CURVAS, DBYTEENUM))
            else:
                hijos.append(d_int32(acro, "Contador %d de la función %d" % (i, fn), "", 1, 0, 1000, 1, 10))
        funciones.append(GrupoAjustes("AJS\\PROT\\F%02d" % fn, "Función %d" % fn, hijos))
    generales = []
    for g in range(n_generales):
        generales.append(GrupoAjustes("AJS\\GEN\\G%d" % g, "Generales %d" % g, [
            d_float("G%d_A%03d" % (g, i), "General %d de %d" % (i, g), "", 0, 0, 1000, 0.1, 1) for i in range(60)]))
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\GEN", "Generales", generales),
        GrupoAjustes("AJS\\PROT", "Protección", funciones),
    ])
    p.estado = GrupoEstado("EST", "Estado", [
        GrupoEstado("EST\\G%d" % g, "Estados %d" % g,
                    [e_float("E%d_%03d" % (g, i), "Medida %d de %d" % (i, g), "A", 1, 2) for i in range(100)] +
                    [e_bmp("S%d_%03d" % (g, i), "Señal %d de %d" % (i, g)) for i in range(100)])
        for g in range(4)])
    p.acciones = GrupoAcciones("ACC", "Acciones", [
        a_tabla_activa("TABLA_ACTIVA", "ECO_TABLA", "Tabla activa"),
        a_sincroniza("SINCRONIZA", "ECO_HORA", "Sincronización horaria"),
    ])
    cierra_perfil(p)
    # Every setting in the fileSet files, the floats through their conversion.
    acepta_fileset(p)
    p.fileset = [(str(200000 + i), a.acro, "SETFLOATNUMDEC", 1, 2) if a.tipo == DFLOAT else
                 (str(200000 + i), a.acro, "NULL", 0) for i, a in enumerate(p.ajustes.ajustes())]
    return p


# ---- configuration files, status synoptic and user curves ---------------------------------------


DIR_CONFIGURACIONES = os.path.join(RAIZ, "data", "configs")
DIR_CONFIGURACIONES_PLANTILLA = os.path.join(RAIZ, "data", "programdata", "Vantor", "Setara", "usrdocs", "configs")
DIR_CURVAS = os.path.join(RAIZ, "data", "curves")
DIR_PRUEBAS = os.path.join(RAIZ, "data", "pruebas")
DIR_RELE = os.path.join(RAIZ, "data", "rele")

# The phasor names of the four groups the synchrophasor list draws.
NOMBRES_FASORES = ["VA", "VB", "VC", "V1", "V2", "V0", "IA", "IB", "IC", "I1", "I2", "I0"]


def perfil_sincrofasores():
    """The full profile with synchrophasors: the enable setting, the station
    name, which phasors are sent (the name setting's default is the phasor's
    name) and up to eight further magnitudes. By default the six phase
    phasors are sent with one magnitude, P."""
    p = perfil_completo()
    p.nombre, p.identificador = "LPDF7300", "LPDF73000F010203"
    p.descripcion = "Protección de línea con sincrofasores@ perfil completo"
    p.sincrofasores = True
    envio = [d_bool("IAJSENVIOFASOR_%s" % n, "Envío del fasor %s" % n, 0, "No", "Sí",
                    1 if n in ("VA", "VB", "VC", "IA", "IB", "IC") else 0) for n in NOMBRES_FASORES]
    nombres = [d_texto("IAJSNOMBREFASOR_%s" % n, "Nombre del fasor %s" % n, 0, 17, n) for n in NOMBRES_FASORES]
    magnitudes = [d_enum_med("IAJSMAGNITUDFASOR_%03d" % i, "Magnitud %d" % i, 0, "MA", 1 if i == 0 else 511)
                  for i in range(8)]
    nombres_mag = [d_texto("IAJSNOMBREMAGFASOR_%03d" % i, "Nombre de la magnitud %d" % i, 0, 17,
                           "P" if i == 0 else "M%d" % i) for i in range(8)]
    p.ajustes.hijos.append(GrupoAjustes("AJS\\SINCRO", "Sincrofasores", [
        d_bool("IAJSHABSINCROFASOR", "Habilitación de sincrofasores", 0, "No", "Sí", 1),
        d_texto("IAJSNOMSUBSINCROFASOR", "Nombre de la subestación", 0, 17, "LPDF7300 POS-1"),
    ] + envio + nombres + magnitudes + nombres_mag))
    # The unused magnitude slots hold 511, "no magnitude": the device lists it
    # among its magnitudes of the settings' class, so that it is one of their
    # options, with the device number 255 that stands for none.
    p.magnitudes = p.magnitudes + [(511, 255, 90, "", 1, "M", " ", 0, [])]
    textos, mags, sucesos, unidades, seniales = p.textos
    p.textos = (textos, mags + [(511, "Ninguna")], sucesos, unidades, seniales)
    return p


# Identity of each sample configuration: identifier, version text, checksum text.
IDENTIDADES = {
    "PDVF1000": ("CFG_PDVF1000", "1.05", "4660"),
    "WUD21000": ("CFG_WUD21000", "2.01", "17185"),
    "AKVE3000": ("CFG_AKVE3000", "1.00", "301"),
    "RQMA4000": ("CFG_RQMA4000", "3.12", "65000"),
    "PUQ50000": ("CFG_PUQ50000", "1.10", "7"),
    "LPDF7200": ("CFG_LPDF7200", "4.02", "51966"),
    "MQX81000": ("CFG_MQX81000", "1.00", "12"),
    "RQMA4100": ("CFG_RQMA4100", "1.00", "21"),
    "LPDF7300": ("CFG_LPDF7300", "1.00", "37"),
}


def texto_configuracion(perfil):
    """A configuration file (".cfp") for the profile: its identity, user
    signals and magnitudes numbered from the profile's user offsets, their
    texts, and user status groups."""
    ident, version, checksum = IDENTIDADES[perfil.nombre]
    sd, sa = 0x4000, 0x800  # the UserSD and UserSA offsets of the samples
    seniales = [(sd + i, i, "C", "N", "C") for i in range(1, 5)]
    magnitudes = [(sa + 1, 1, 91, "MVA", 1, "M", " ", 2, 0, "Potencia aparente"),
                  (sa + 2, 2, 90, "", 1, " ", " ", 0, 0, "Contador de usuario")]
    l = ["# Configuración de ejemplo del equipo %s" % perfil.nombre, "",
         "[{CFG_CABECERA]", "Configuración de ejemplo del equipo %s" % perfil.nombre,
         "Generado por scripts/genera_perfiles.py", "# identificador, versión, checksum",
         lista(ident, version, checksum), "[}CFG_CABECERA]", "",
         "[{CFG_TEXTOS]", "# textos de datos", str(len(seniales))]
    l += [lista(i + 1, "Entrada de usuario %d" % (i + 1), "User input %d" % (i + 1)) for i in range(len(seniales))]
    # The device's translator tries these texts first: they name the
    # device's own numbers that the program's data file does not.
    sucesos, mags_propias, seniales_propias = perfil.textos_configuracion or ([], [], [])
    nombrados = {n for n, _t in perfil.nombres_seniales}
    nombres = perfil.nombres_seniales + [(n, t) for n, t in seniales_propias if n not in nombrados]
    l += ["# magnitudes", str(len(magnitudes) + len(mags_propias))]
    l += [lista(m[0], i + 1, m[9]) for i, m in enumerate(magnitudes)]
    l += [lista(n, len(magnitudes) + i + 1, t) for i, (n, t) in enumerate(mags_propias)]
    l += ["# sucesos", str(len(sucesos))] + [lista(n, i + 1, t) for i, (n, t) in enumerate(sucesos)]
    l += ["# unidades", str(len(nombres))]
    l += [lista(n, 0, t) for n, t in nombres]
    l += ["[}CFG_TEXTOS]", "", "[{CFG_RECURSOS]", "# señales de usuario", str(len(seniales))]
    # A device that accepts fileSet files reads the CID tool's names too.
    fileset = perfil.acepta_fileset()
    l += [lista(*s, acronimo_senial(s[0])) if fileset else lista(*s) for s in seniales]
    l += ["# magnitudes de usuario", str(len(magnitudes))]
    l += [lista(*m[:9], identificador_magnitud(m[0])) if fileset else lista(*m[:9]) for m in magnitudes]
    l += ["0,0", "0,0", "# mandos", "0", "[}CFG_RECURSOS]", "",
          "[{ESTADO_61850]",
          "GRUPOESTADO,EST\\MEDS\\USR,Medidas de usuario,0,1",
          "  " + lista("ESTADO", "USR_S", "Potencia aparente", "MVA", 0, EFLOAT, 1, 2),
          "GRUPOESTADO,EST\\UNIDS\\USR,Entradas de usuario,0,%d" % len(seniales)]
    l += ["  " + lista("ESTADO", "USR_E%d" % i, "Entrada de usuario %d" % i, "", 0, EBIT_TEXTO)
          for i in range(1, len(seniales) + 1)]
    l += ["[}ESTADO_61850]"]
    return "\r\n".join(l) + "\r\n"


def bloque_grupos(nombre, grupos):
    """A block of user groups of a configuration file, one group line and its
    element lines after another."""
    l = ["[{%s]" % nombre]
    for g in grupos:
        g.escribe(l, "")
    return l + ["[}%s]" % nombre]


def ajustes_configuracion_completa():
    """The user settings groups of the full sample configuration. Its device,
    the PUQ50000, has one table: none of them has tables, as none of the
    device's own has (a setting with tables on a device of one table would
    be out of reach of the table choices, its defaults never given)."""
    return [
        GrupoAjustes("AJS\\MSUC\\USR", "Sucesos de usuario", [
            d_bool("USR_SUC_HAB", "Sucesos de usuario", 0, "No", "Sí", 1),
            d_float("USR_SUC_BANDA", "Banda muerta de sucesos", "%", 0, 0, 50, 0.5, 5),
        ]),
        GrupoAjustes("AJS\\USR", "Ajustes de usuario", [
            d_enum("USR_MODO", "Modo de usuario", 0, 0, [(0, "Normal"), (1, "Prueba")], DDWORDENUM),
            d_int32("USR_RETARDO", "Retardo de usuario", "ms", 0, 0, 10000, 10, 100),
            d_texto("USR_NOMBRE", "Nombre de usuario", 0, 17, "Posición 1"),
            d_enum("USR_REARME", "Rearme de usuario", 0, 0, [(0, "No"), (1, "Sí")], DDWORDENUM_RESET),
            GrupoAjustes("AJS\\USR\\LIM", "Límites de usuario", [
                d_factor("USR_FACTOR", "Factor de usuario", "", 0, 0.1, 10, 0.1, 1),
                d_float("USR_LIMITE", "Límite de usuario", "A", 0, 0, 100, 0.01, 10),
            ]),
        ]),
        GrupoAjustes("AJS\\SOE\\USR", "Sucesos syslog de usuario", [
            d_bitsimple("USR_SOE_HAB", "Envío de sucesos de usuario", 0, "No", "Sí", 1),
        ]),
        GrupoAjustes("AJS\\FCLT\\USR", "Faltas syslog de usuario", [
            d_enum("USR_FCLT_NIVEL", "Nivel de faltas de usuario", 0, 1, [(0, "Ninguno"), (1, "Disparos")], DWORDENUM),
        ]),
        GrupoAjustes("AJS\\SVRT\\USR", "Severidad de usuario", [
            d_enum("USR_SVRT", "Severidad de usuario", 0, 3, [(3, "Error"), (4, "Aviso")], DBYTEENUM),
        ]),
    ]


def ajustes_configuracion_dos():
    """The two user settings groups of the sample configuration that has two."""
    return [
        GrupoAjustes("AJS\\MSUC\\USR", "Sucesos de usuario", [
            d_bool("USR_SUC_HAB", "Sucesos de usuario", 0, "No", "Sí", 1),
        ]),
        GrupoAjustes("AJS\\USR", "Ajustes de usuario", [
            d_float("USR_LIMITE", "Límite de usuario", "A", 1, 0, 100, 0.01, 10),
        ]),
    ]


# The set numbers of a configuration's own settings: those without tables,
# then those with them (as the profiles keep them apart, sets 1 and 2).
CONJUNTOS_CONFIGURACION = (200, 201)


def conjuntos_configuracion(grupos):
    """The configuration's settings sets, as Perfil.conjuntos_protocolo gives
    a profile's: set number -> [(group, rows)], one group each."""
    sin, con = [], []
    for g in grupos:
        for a, _grupo in g.ajustes_con_grupo():
            (con if a.tablas else sin).append((a,) + tipos_protocolo(a)[:2])
    return {n: [(0, filas)] for n, filas in zip(CONJUNTOS_CONFIGURACION, (sin, con)) if filas}


def bloques_protocolo_configuracion(grupos):
    """The protocol description of a configuration's user settings: the sets
    that hold them on the device (CJTO_AJS_P30, one group and one unit each)
    and one item line a setting (TBL_CONV_AJS_P30), as a profile describes
    its own settings. Without them the device's protocol knows no such
    setting, and none can be read, sent or written to a PR3 file."""
    conjuntos = conjuntos_configuracion(grupos)
    cjto = ["[{CJTO_AJS_P30]", "# conjuntos de los ajustes de usuario", str(len(conjuntos))]
    items = []
    for numero, lista_grupos in sorted(conjuntos.items()):
        cjto += [str(numero), str(len(lista_grupos))]
        for g, filas in lista_grupos:
            cjto += [str(g), "1", str(len(filas))]
            for orden, (a, local, remoto) in enumerate(filas):
                cjto.append(remoto)
                items.append('"%s",%s,%s,TPAJNORMAL,0,0,%d,%d,0,%d,0x0000,NULL,""'
                             % (a.acro, local, remoto, numero, g, orden))
    return (cjto + ["[}CJTO_AJS_P30]", ""] + ["[{TBL_CONV_AJS_P30]", "# ajustes de usuario", str(len(items))] +
            items + ["[}TBL_CONV_AJS_P30]"])


# The user settings groups of each sample configuration that has them.
AJUSTES_CONFIGURACION = {"PUQ50000": ajustes_configuracion_completa, "AKVE3000": ajustes_configuracion_dos}


def texto_configuracion_completa(perfil, senial_ajena=False):
    """The configuration of the profile that holds every parent path of the
    user groups: every block a configuration file may have. Its resources
    bring user signals of class 'C' (one with a universal number the profile
    also has), a signal the profile has (only its connection letter is
    taken), magnitudes with options and a command with its states; its
    actions use that command. With senial_ajena, a signal the profile lacks
    too: a faulty file of the tests, never the one shipped."""
    ident, version, checksum = IDENTIDADES[perfil.nombre]
    sd, sa = 0x4000, 0x800
    recursos = Perfil(perfil.nombre, perfil.identificador, perfil.n_tablas, perfil.descripcion)
    recursos.seniales = [(sd + 1, 1, "C", "N", "C"), (sd + 2, 2, "C", "N", "C"), (0x0101, 3, "C", "N", "C"),
                         (0x0102, 2, "N", "P", "E")]
    if senial_ajena:
        recursos.seniales.append((0x0999, 9, "C", "N", "X"))
    recursos.magnitudes = [(sa + 1, 1, 91, "MVA", 1, "M", " ", 2, []),
                           (sa + 2, 2, 90, "", 1, " ", " ", 0, [(0, "Reposo"), (1, "Maniobra"), (2, "Bloqueo")])]
    recursos.mandos = [("SECCIONADOR_089", "Seccionador", ["ECO_89_ABIERTO", "ECO_89_CERRADO"],
                        [("Abierto", 1, 1), ("Cerrado", 2, 2), ("Indeterminado", 3, 0)])]
    recursos.fileset = [("F2002", "USR_MODO", "NULL", 0), ("F2001", "USR_SUC_HAB", "NULL", 0),
                        ("F1000", "USR_SUC_BANDA", "SETFLOATNUMDEC", 1, 1)]
    estado = [
        GrupoEstado("EST\\MEDS\\USR", "Medidas de usuario", [
            e_float("USR_S", "Potencia aparente", "MVA", 1, 2),
            e_entero("USR_CONTADOR", "Contador de usuario", "", 1, 0),
        ]),
        GrupoEstado("EST\\UNIDS\\USR", "Entradas de usuario", [
            e_texto("USR_E1", "Entrada de usuario 1"), e_texto("USR_E2", "Entrada de usuario 2"),
            e_bmp("USR_ARR", "Arranque de usuario", 10, 11),
        ]),
    ]
    ajustes = ajustes_configuracion_completa()
    # The third group is written after the second: the block keeps them in
    # the order 1, 2, 3, 4, 5.
    acciones = [
        GrupoAcciones("ACS\\USR1", "Maniobras de usuario", [
            a_mando("USR_MANDO_89", "SECCIONADOR_089",
                    [("ABRIR_89", "Abrir seccionador", 1), ("CERRAR_89", "Cerrar seccionador", 2)]),
            a_bit_eco("USR_REP", "ECO_USR", "Reposición de usuario", "Repuesto", "Sin reponer"),
        ]),
        GrupoAcciones("ACS\\USR2", "Contadores de usuario", [
            a_cont_cero("USR_CONT_CERO", "USR_CONTADOR", "Puesta a cero del contador de usuario", "", "Cero"),
        ]),
    ]
    l = ["# Configuración completa de ejemplo del equipo %s" % perfil.nombre, "",
         "[{CFG_CABECERA]", "Configuración de ejemplo del equipo %s" % perfil.nombre,
         "Generado por scripts/genera_perfiles.py", "# identificador, versión, checksum",
         lista(ident, version, checksum), "[}CFG_CABECERA]", "",
         "[{CFG_TEXTOS]", "# textos de datos", "2", lista(1, "Entrada de usuario 1", "User input 1"),
         lista(2, "Entrada de usuario 2", "User input 2"), "# magnitudes", "2", lista(sa + 1, 1, "Potencia aparente"),
         lista(sa + 2, 2, "Estado de maniobra"), "# sucesos", "0", "# unidades", "0", "[}CFG_TEXTOS]", ""]
    l += recursos.bloque_recursos(perfil.acepta_fileset()) + [""]
    l += bloque_grupos("ESTADO_61850", estado) + [""]
    l += bloque_grupos("AJUSTES_61850", ajustes) + [""]
    l += bloques_protocolo_configuracion(ajustes) + [""]
    l += bloque_grupos("MANIOBRAS_61850", acciones) + [""]
    l += recursos.bloque_fileset() + [""]
    l += ["[{CFG_BRIMWELL]", "# configuración de la herramienta de registro", "VERSION,1", "REGISTRO,SUCESOS,1",
          "[}CFG_BRIMWELL]"]
    return "\r\n".join(l) + "\r\n"


def texto_configuracion_dos_ajustes(perfil, acciones_sin_raiz=False):
    """A configuration with exactly two user settings groups. With
    acciones_sin_raiz, action groups too, which its profile has no actions
    root "ACS" for: a faulty file of the tests, never the one shipped."""
    ajustes = ajustes_configuracion_dos()
    if not acciones_sin_raiz:
        l = bloque_grupos("AJUSTES_61850", ajustes) + [""] + bloques_protocolo_configuracion(ajustes)
        return texto_configuracion(perfil) + "\r\n".join(l) + "\r\n"
    acciones = [
        GrupoAcciones("ACS\\USR1", "Reposiciones de usuario", [
            a_bit_eco("USR_REP", "ECO_USR", "Reposición de usuario", "Repuesto", "Sin reponer"),
        ]),
        GrupoAcciones("ACS\\USR2", "Sincronización de usuario", [
            a_sincroniza("USR_SINCRO", "ECO_HORA_USR", "Sincronización de usuario"),
        ]),
    ]
    l = (bloque_grupos("AJUSTES_61850", ajustes) + [""] + bloques_protocolo_configuracion(ajustes) + [""] +
         bloque_grupos("MANIOBRAS_61850", acciones))
    return texto_configuracion(perfil) + "\r\n".join(l) + "\r\n"


def ficheros_cfg_erroneos():
    """Configuration files with one fault each: (name, text)."""
    grupo_estado = GrupoEstado("EST\\USR", "Estados de usuario", [e_texto("USR_E1", "Entrada de usuario 1")])
    otro_estado = GrupoEstado("EST\\USR2", "Más estados de usuario", [e_texto("USR_E2", "Entrada de usuario 2")])
    bloque_largo = "ESTADO_61850_" + "X" * 27
    assert len(bloque_largo) == 40
    texto_largo = "Texto de usuario " + "x" * 283
    assert len(texto_largo) == 300
    cabecera_larga = "[{ESTADO_61850]" + " " * 275 + "# cabecera"
    assert len(cabecera_larga) == 300
    casos = {
        "cfg_sin_bloques.cfp": ["# Un fichero de configuración sin ningún bloque", "GRUPOESTADO,EST\\USR,Estados,0,0",
                                "CFG_TEXTOS", "{CFG_RECURSOS}", "[CFG_BRIMWELL]"],
        "cfg_bloque_repetido.cfp": bloque_grupos("ESTADO_61850", [grupo_estado, otro_estado]) +
        bloque_grupos("ESTADO_61850", [otro_estado, grupo_estado]),
        "cfg_un_grupo_estado.cfp": ["# Un solo grupo de estado"] + bloque_grupos("ESTADO_61850", [grupo_estado]),
        "cfg_acronimo_en_dos_grupos_acciones.cfp": bloque_grupos("MANIOBRAS_61850", [
            GrupoAcciones("ACS\\USR1", "Reposiciones", [
                a_bit_eco("USR_REP", "ECO_USR", "Reposición de usuario", "Repuesto", "Sin reponer")]),
            GrupoAcciones("ACS\\USR2", "Más reposiciones", [
                a_bit_eco("USR_REP", "ECO_USR2", "Otra reposición de usuario", "Repuesto", "Sin reponer")]),
        ]),
        "cfg_tipo_ajuste_no_admitido.cfp": bloque_grupos("AJUSTES_61850", [
            GrupoAjustes("AJS\\USR", "Ajustes de usuario", [
                d_ip("USR_IP", "Dirección IP de usuario", 0, "10.0.0.1"),
                d_bool("USR_HAB", "Habilitación de usuario", 0, "No", "Sí", 1),
            ]),
            GrupoAjustes("AJS\\USR2", "Más ajustes de usuario", [
                d_int32("USR_CUENTA", "Cuenta de usuario", "", 0, 0, 100, 1, 5),
            ]),
        ]),
        "cfg_nombre_bloque_largo.cfp": ["# El nombre del bloque tiene 40 caracteres",
                                        "[{%s]" % bloque_largo] + bloque_grupos("X", [grupo_estado, otro_estado])[1:-1] +
        ["[}%s]" % bloque_largo],
        "cfg_linea_larga.cfp": [cabecera_larga, lista("GRUPOESTADO", "EST\\USR", texto_largo, 0, 1),
                                "  " + lista("ESTADO", "USR_E1", texto_largo, "", 0, EBIT_TEXTO)] +
        bloque_grupos("X", [otro_estado])[1:-1] + ["[}ESTADO_61850]"],
    }
    return [(nombre, "\r\n".join(l) + "\r\n") for nombre, l in casos.items()]


# The status synoptic of the full profile: four columns of three rows, the
# last row naming elements the profile lacks. Its titles are translated as
# data (TXT_D); a TXT_FIJO text would stand as written in every language.
# Colours are COLORREF (0x00BBGGRR), text then background.
_BLANCO, _NEGRO, _AZUL = 0xFFFFFF, 0x000000, 0xFF0000
CELDAS_SINOPTICO = [
    ("TXT_D", "Intensidades", 2, [_NEGRO, _BLANCO]), ("ELEM_EST", "IA", 2, [_NEGRO, _BLANCO]),
    ("ELEM_EST", "IB", 2, [_NEGRO, _BLANCO]), ("ELEM_EST", "IC", 2, [_NEGRO, _BLANCO]),
    ("TXT_AJU", "Z1_HAB", 2, [_NEGRO, _BLANCO]), ("ELEM_AJU", "Z1_X", 2, [_NEGRO, _BLANCO]),
    ("TXT_EST", "EQ_LISTO", 2, [_NEGRO, _BLANCO]), ("ELEM_EST", "DISP_21", 4, [_NEGRO, _BLANCO, _BLANCO, _AZUL]),
    ("TABLA_ACTIVA", "TABLA_ACTIVA", 2, [_NEGRO, _BLANCO]), ("ELEM_AJU", "NO_EXISTE", 2, [_NEGRO, _BLANCO]),
    ("TXT_D", "Estado general", 2, [_NEGRO, _BLANCO]), ("ELEM_EST", "NO_EXISTE", 2, [_NEGRO, _BLANCO]),
]


def texto_sinoptico():
    """The status synoptic file of the full profile."""
    l = ["# Sinóptico de estado del LPDF7200", "# columnas, filas", "4,3", "# anchos de las columnas",
         "120", "90", "90", "90", "# celdas fila a fila: tipo, nombre, número de valores, valores"]
    l += [lista(tipo, nombre, n, *valores) for tipo, nombre, n, valores in CELDAS_SINOPTICO]
    return "\r\n".join(l) + "\r\n"


def curva_registro(nombre, puntos):
    """A record-form user curve: "CRV", version 1, the name in 64 bytes, the
    point count and (multiple of pickup, time in seconds) pairs as floats."""
    datos = bytearray(b"CRV\0") + struct.pack("<i", 1)
    datos += nombre.encode("cp1252").ljust(64, b"\0")
    datos += struct.pack("<i", len(puntos))
    for multiplo, tiempo in puntos:
        datos += struct.pack("<ff", multiplo, tiempo)
    assert len(datos) <= 1067
    return bytes(datos.ljust(1067, b"\0"))


def curva_puntos(nombre, tiempos):
    """A points-form user curve: the name in 32 bytes and 16-bit times (ms),
    64 points a row, then the 30-byte tail: "CRV", version 1 and zeros."""
    n = 2 * 64
    datos = bytearray(nombre.encode("cp1252").ljust(32, b"\0"))
    datos += b"".join(struct.pack("<H", t) for t in tiempos)
    assert len(datos) <= 2 * n
    datos = datos.ljust(2 * n, b"\0")
    datos += b"CRV\0" + struct.pack("<i", 1) + bytes(22)
    return bytes(datos)


def escribe_binario(path, datos):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(datos)
    print("%s: %d bytes" % (os.path.relpath(path, RAIZ), len(datos)))


def escribe(path, perfil):
    datos = perfil.texto().encode("cp1252")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(datos)
    print("%s: %d ajustes, %d bytes" % (os.path.relpath(path, RAIZ), sum(1 for _ in perfil.ajustes.ajustes()),
                                        len(datos)))


# ---- a protocol part with every form the protocol reader knows ------------------------------


def texto_perfil_protocolo():
    """A small profile (tests only) whose protocol part holds every data-type
    keyword, item kind and conversion kind, event-enabling settings of both
    completion forms in both zones, non-standard magnitudes, every record
    field, and record kinds with and without options."""
    l = ["# Perfil de pruebas del protocolo", "", "[{CABECERA]", "Perfil de pruebas del protocolo",
         "Generado por scripts/genera_perfiles.py", "0", "UserSD_UniversalOffset: 4000h", "[}CABECERA]", "",
         "[{PROCOME30]", "PRUEBAP3,PRUEBAP30"]
    conjunto1 = ["UI16", "UI16", "CPISUC", "BOL", "UI8", "UI32", "SI16", "R32IEEESTD754", "CP24HMS",
                 "CP56TIME2A", "BS16ARRAY", "BYTE4ARRAY", "UI164ARRAY", "OS816ASCII", "CPISUC", "BYTE6ARRAY"]
    l += ["# conjuntos de ajustes", "2", "1", "1", "0", "1", str(len(conjunto1))] + conjunto1
    l += ["129", "1", "0", "1", "1", "CPISUC"]
    l += ["# tipos de elementos de estado", "3", "BOL", "R32IEEESTD754", "UI16"]
    l += ["# magnitudes no estándar", "2", '200,FLOAT,R32IEEESTD754,OFFSETESCALADO,"10,0.5"',
          '201,INT,UI16,CONVERSIONMAGNITUD,""']
    l += ["# formatos de sucesos", "1", "1", "7", "CP56TIME2A,SUCHORA,0", "UI16,SUCREGISTRO,0",
          "BS32ARRAY,SUCACTIVACIONES,0", "R32IEEESTD754,SUCMAGNITUD,200", "BS32ARRAY,SUCDESACTIVACIONES,0",
          "UI8,SUCINFCH,0", "BS16ARRAY,SUCUNIDADES,0"]
    # Registers 10, 10, 11 in the first zone; from 32000 on, the second.
    l += ["# conversión de sucesos: registro,bit,hora,suceso", "5", "10,0,0,1", "10,1,0,2", "11,0,0,3",
          "32000,0,0,4", "32001,0,5,5"]
    l += ["# formatos de históricos", "1", "2", "3", "CP56TIME2A,HISHORA,0,0,0,0",
          "R32IEEESTD754,HISMAXMAGNITUD,1,2,3,4", "R32IEEESTD754,HISMINMAGNITUD,5,6,7,8"]
    l += ["# formatos de faltas", "1", "3", "9", "BS32ARRAY,FALUNDISP,0", "BS32ARRAY,FALUNIDADES,0",
          "CP56TIME2A,FALHORAI,0", "CP56TIME2A,FALHORAD,0", "CP56TIME2A,FALHORAF,0", "R32IEEESTD754,FALMAGNITUD,1",
          "R32IEEESTD754,FALMAGPREFALTA,2", "R32IEEESTD754,FALMAGPOSFALTA,3", "UI8,NOUSADA,0", "2", "0,1", "5,17"]
    ajustes = [
        ("AJ_UI16", "UI16", "UI16", 0, "NULL", ""),
        ("AJ_INT16", "INT16", "UI16", 1, "OFFSETESCALADO", "10,0.5"),
        ("HAB_SUC_REGISTRO", "BIT", "CPISUC", 2, "NULL", "11"),
        ("AJ_BOL", "BIT", "BOL", 3, "NULL", ""),
        ("AJ_UI8", "UI8", "UI8", 4, "BITMOVE", "0,3"),
        ("AJ_UI32", "UIT", "UI32", 5, "CONVERSIONENUMERADA", "2,0,10,1,20"),
        ("AJ_SI16", "INT16", "SI16", 6, "CONSTANTE", "7"),
        ("AJ_R32", "FLOAT", "R32IEEESTD754", 7, "NULL", ""),
        ("AJ_HORA24", "HORA24", "CP24HMS", 8, "NULL", ""),
        ("AJ_HORA", "HORA", "CP56TIME2A", 9, "NULL", ""),
        ("AJ_BS16", "BS16ARRAY", "BS16ARRAY", 10, "ORLOGICO", "0x0003"),
        ("AJ_IP", "DIRIP", "BYTE4ARRAY", 11, "NULL", ""),
        ("AJ_UI164", "UI164ARRAY", "UI164ARRAY", 12, "NULL", ""),
        ("AJ_TEXTO", "FLOAT", "OS816ASCII", 13, "NULL", ""),
        ("HAB_SUC_ORDINAL", "BIT", "CPISUC", 14, "NULL", ""),
        ("AJ_MAC", "DIRMAC", "BYTE6ARRAY", 15, "NULL", ""),
    ]
    # Event-enabling settings: the address's high byte is the bit, its low
    # byte the register's ordinal.
    direcciones = {"HAB_SUC_REGISTRO": "0x0000", "HAB_SUC_ORDINAL": "0x0100"}
    items = ['"%s",%s,%s,TPAJNORMAL,0,0,1,0,0,%d,%s,%s,"%s"' % (n, lo, re, o, direcciones.get(n, "0x0000"), cv, pa)
             for n, lo, re, o, cv, pa in ajustes]
    items.append('"HAB_SUC_ZONA2",BIT,CPISUC,TPAJNORMAL,0,0,129,0,0,0,0x0001,NULL,""')
    items += ['"LOG_EDIG",EDIG,LOGICA,TPAJLOGICA,0,0,0', '"LOG_SDIG",SDIG,LOGICA,TPAJLOGICACONAVISO,0,0,17',
              '"LOG_LEDS",LEDS,LOGICA,TPAJLOGICA,0,0,256']
    l += ["# ajustes del equipo", str(len(items))] + items
    l += ["# estados del equipo", "4", '"EST_BOL",BIT,BOL,TPESNORMAL,1,0,0x0000,NULL,"EST_BOL"',
          '"EST_MEDIDA",FLOAT,R32IEEESTD754,TPESNORMAL,2,1,0x0001,CONVERSIONMAGNITUD,""',
          '"EST_SENIAL",INT,UI16,TPESNORMAL,3,2,0x0005,CONVERSIONSENIAL,""', '"EST_TABLA",BIT,BOL,TPESTABLA,4,NULL,"tabla"']
    l += ["# órdenes", "3", '"ORD_NORMAL",BIT,BOL,TPORNORMAL,20,0,NULL,"ORD"', '"ORD_HORA",HORA,CP56TIME2A,TPORHORA,21,NULL,""',
          '"ORD_INOUT",BIT,CPIINOUT,TPORTABLA,22,NULL,""']
    l += ["# registros de sucesos", "2", '"SUCESOS",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,20,"PT,TT"',
          '"SUCESOS_B",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,23']
    l += ["# registros históricos", "2", '"HISTORICOS",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP127,2,21',
          '"HISTORICOS_OP",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP127,2,24,"TT,PT"']
    l += ["# registros de faltas", "2", '"FALTAS",REGFALTAS,REGFALTASPPR,TPFICHEROPRO,3,22',
          '"FALTAS_OP",REGFALTAS,REGFALTASPPR,TPFICHEROPRO,3,25,"PP,PU"']
    l += ["# oscilos", "2", '"OSCILOS"', '"OSCILOS_B",96,97', "# datos tabulados", "0", "[}PROCOME30]", ""]
    # Key 0x100 twice: the first index stays.
    l += ["[{INFOP30]", "0", "3", "0x100,0", "0x101,1", "0x100,2", "[}INFOP30]", ""]
    l += ["[{INFOESTADOP30]", "3", "225,20,160,0,1,0,7,0,0", "127,20,160,1,1,0,4,0,0", "227,20,160,2,1,0,2,0,0",
          "[}INFOESTADOP30]"]
    return "\r\n".join(l) + "\r\n"


# Sample XUM-family devices by the model code their records are converted
# with: character 0 the feature ('D', 'E', 'F' carry a fourth analog word),
# 1 the rated-current code, 2 the sub-model, 11 the oscillography kind ('3'
# 3, 'A' 10, 'B' 11, 'C' 12). Every one names a row of the model table.
EQUIPOS_OSCILOS = [
    ("XUM_TIPO3_1A", "RQMA4000", "X1AXXXXXXXX3"),
    ("XUM_TIPO10_2", "RQMA4000", "X2CXXXXXXXXA"),
    ("XUM_TIPO11_3", "RQMA4000", "E3EXXXXXXXXB"),
    ("XUM_TIPO12_5A", "RQMA4000", "X5AXXXXXXXXC"),
]


def texto_equipos_oscilos():
    l = ["# Equipos de muestra de la familia XUM por su matrícula: nombre, perfil, matrícula"]
    l += [lista(*e) for e in EQUIPOS_OSCILOS]
    return "\r\n".join(l) + "\r\n"


def texto_configuracion_protocolo():
    """The six protocol blocks of a device configuration for that profile: a
    set the profile already has, a state type, an event form and entry,
    settings on configuration addresses, states by key and by signal, and an
    order."""
    l = ["# Configuración de pruebas del protocolo", "[{CJTO_AJS_P30]", "2", "1", "1", "0", "1", "1", "UI8",
         "3", "1", "0", "1", "4", "BOL", "BS32ARRAY", "BOL", "UI16", "[}CJTO_AJS_P30]",
         "[{ESTADO_P30]", "1", "CP56TIME2A", "[}ESTADO_P30]",
         "[{SUCESOS_P30]", "1", "2", "1", "CP56TIME2A,SUCHORA,0", "1", "12,3,0,9", "[}SUCESOS_P30]",
         "[{TBL_CONV_AJS_P30]", "4",
         '"CFG_SUC_BAJA",BIT,BOL,TPAJNORMAL,0,0,3,0,0,0,0x8005,NULL,""',
         '"CFG_SUC_ALTA",BS32ARRAY,BS32ARRAY,TPAJNORMAL,0,0,3,0,0,1,0xC010,NULL,""',
         '"CFG_SUC_LISTA",BIT,BOL,TPAJNORMAL,0,0,3,0,0,2,0,CONVERSIONSENIAL,"2,0x8001,0xC005"',
         '"CFG_OTRO",UI16,UI16,TPAJNORMAL,0,0,3,0,0,3,0x8005,NULL,""', "[}TBL_CONV_AJS_P30]",
         "[{TBL_CONV_EST_P30]", "4",
         '"CFG_EST_CLAVE",BIT,BOL,TPESNORMAL,5,-1,301,NULL,""',
         '"CFG_EST_CLAVE_OTRA",BIT,BOL,TPESNORMAL,6,-1,301,NULL,""',
         '"CFG_EST_INFO",BIT,BOL,TPESNORMAL,7,-1,0x101,NULL,""',
         '"CFG_EST_SENIAL",BIT,BOL,TPESNORMAL,8,0,0x4003,NULL,""', "[}TBL_CONV_EST_P30]",
         "[{TBL_CONV_ORD_P30]", "1", '"CFG_ORDEN",BIT,BOL,TPORNORMAL,23,1,NULL,""', "[}TBL_CONV_ORD_P30]"]
    return "\r\n".join(l) + "\r\n"


# ---- logic samples of the settings printout -----------------------------------------------------


def perfil_xum_logica():
    """An XUM model whose card position carries wired inputs: its logical
    inputs have their places on the wire, so a settings file gives them
    physical inputs; four outputs and four LEDs beside them."""
    p = perfil_xum(con_proteccion=False)
    p.nombre, p.identificador = "RQMA4200", "RQMA42000D010203"
    p.descripcion = "Equipo modular con lógica de muestra@ familia XUM"
    entradas = [(i, "Señal %d" % i, i) for i in range(1, 17)]
    salidas = [(i, "Salida %d" % i) for i in range(1, 10)]
    leds = [(i, "Led %d" % i) for i in range(1, 10)]
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\GEN", "Generales", [
            d_int32("RT_INTENSIDAD", "Relación de transformación de intensidad", "", 0, 1, 10000, 1, 400),
            d_int32("RT_TENSION", "Relación de transformación de tensión", "", 0, 1, 10000, 1, 200),
        ]),
        GrupoAjustes("AJS\\LOG", "Lógica", [
            d_eds("IAJSPOS01EDS", "Entradas digitales", 0, [8, 8], 16, entradas),
            d_sdsleds("IAJSPOS01SDSLEDS", "Salidas y leds", 0, [1, 2, 3, 4], salidas, [1, 2, 3, 4], leds),
        ]),
    ])
    return p


def perfil_kve_logica():
    """A KVE model with the output and LED logic beside its logic inputs."""
    p = perfil_kve()
    p.nombre, p.identificador = "AKVE3100", "AKVE31000C010203"
    p.descripcion = "Protección de transformador con lógica de muestra@ familia KVE"
    senales = [(i, "Señal %d" % i) for i in range(1, 10)]
    p.ajustes = GrupoAjustes("AJS", "Ajustes", [
        GrupoAjustes("AJS\\LOG", "Lógica", [
            d_eds8kve("EDS_LOGICAS", "Entradas lógicas", 0, [1, 2, 3, 4], senales),
            d_sdsleds("SDSLEDS", "Salidas y leds", 0, [1, 2, 3, 4], senales, [1, 2, 3, 4], senales),
        ]),
    ])
    p.ubicaciones = {}
    return p


def termino(valor, negado=False):
    return valor | (0x10000 if negado else 0)


def bloque_eds(asignaciones, n_log):
    """Byte L - 1: the physical input of logical input L (1-based), bit 7
    negated; then two bytes the device ignores."""
    b = bytearray(n_log + 2)
    for logica, fisica, negada in asignaciones:
        b[logica - 1] = fisica | (0x80 if negada else 0)
    return bytes(b)


def bloque_sdsleds(salidas, leds):
    """20 bytes an output (16 references, the combining word, the time in
    tenths) and 12 a LED (9 references, flags: 0x40 AND, 0x80 latched; the
    blink time)."""
    b = bytearray()
    for refs, es_and, tiempo in salidas:
        refs = list(refs) + [0] * (16 - len(refs))
        b += bytes((r & 0x7F) | (0x80 if r & 0x10000 else 0) for r in refs)
        b += struct.pack("<HH", 1 if es_and else 0, tiempo)
    for refs, es_and, memorizado, tiempo in leds:
        refs = list(refs) + [0] * (9 - len(refs))
        b += bytes((r & 0x7F) | (0x80 if r & 0x10000 else 0) for r in refs)
        b += bytes(((0x40 if es_and else 0) | (0x80 if memorizado else 0),))
        b += struct.pack("<H", tiempo)
    return bytes(b)


def bloque_eds8kve(entradas):
    """Nine words an input: 8 references (bit 15 negated), the combining word."""
    b = bytearray()
    for refs, es_and in entradas:
        refs = list(refs) + [0] * (8 - len(refs))
        for r in refs:
            b += struct.pack("<H", (r & 0x7FFF) | (0x8000 if r & 0x10000 else 0))
        b += struct.pack("<H", 1 if es_and else 0)
    return bytes(b)


def texto_pr3(bloques):
    """A settings text of logic blocks: set 0, the block's identifier as order."""
    l = ["%5d # num items " % len(bloques), "\t# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]"]
    for ident, datos in bloques:
        l.append("  0, 0,   0,   0, %3d, %5d, %s" % (ident, len(datos), datos.hex()))
    return "\r\n".join(l) + "\r\n"


def logica_xum():
    """Every physical input but 16 carries logical inputs: input 13 (card 2,
    input 5) two, the second negated; outputs with OR and AND terms, some
    negated, and their pulse times; LEDs latched or not."""
    asignaciones = [(i, i, False) for i in range(1, 13)] + [(13, 13, False), (14, 13, True), (15, 14, False),
                                                           (16, 15, True)]
    salidas = [([1, termino(3, True), 0, 0, 0, 0, 0, 0, 2, termino(5, True), 7], True, 15),
               ([4, 5, 6], False, 0),
               ([0] * 8 + [termino(8, True)], True, 123),
               ([], False, 0)]
    leds = [([1, termino(2, True), 0, 0, 0, 0, 0, 0, 6], True, 1, 25),
            ([3], False, 0, 0),
            ([], False, 0, 0),
            ([termino(9, True)], False, 1, 0)]
    return texto_pr3([(288, bloque_eds(asignaciones, 16)), (320, bloque_sdsleds(salidas, leds))])


def logica_kve():
    """Logic inputs with OR and AND terms, outputs with their enabling times
    and LEDs latched with and without a blink time."""
    entradas = [([1, termino(2, True), 0, 0, 3, termino(4, True)], False),
                ([0, 0, 0, 0, 5], True),
                ([], False),
                ([termino(9, True)], False)]
    salidas = [([1, termino(3, True), 0, 0, 0, 0, 0, 0, 2, termino(5, True), 7], True, 15),
               ([4], False, 0),
               ([], False, 0),
               ([0] * 8 + [6], False, 30)]
    leds = [([1, termino(2, True), 0, 0, 0, 0, 0, 0, 6], True, 1, 25),
            ([3], False, 1, 0),
            ([4], False, 0, 7),
            ([], False, 0, 0)]
    return texto_pr3([(17, bloque_eds8kve(entradas)), (320, bloque_sdsleds(salidas, leds))])


def perfiles_texto_corto():
    """The SEF, HAZ and XUM samples with a text of at most eight characters
    (long_max 9) in a group of its own, for the text editor's padding."""
    for nombre, perfil in (("PDVF1000_texto.prp", perfil_sef()), ("WUD21000_texto.prp", perfil_haz()),
                           ("RQMA4000_texto.prp", perfil_xum())):
        perfil.ajustes.hijos.append(GrupoAjustes("AJS\\TXT", "Textos", [
            d_texto("IAJSTEXTOCORTO", "Texto corto", 0, 9, "ABC")]))
        escribe(os.path.join(DIR_PRUEBAS, nombre), perfil)


def perfil_sef_numericos():
    """The SEF sample with numbers to edit: a real of 0 to 10 in halves (one
    decimal), a real of 1 to 5 scaled by a factor that holds 2, an integer
    of 3 to 3 and one of 1 to 20 in steps of 4."""
    p = perfil_sef()
    p.ajustes.hijos.append(GrupoAjustes("AJS\\NUM", "Números", [
        d_float("NUM_MEDIOS", "Real en medios", "s", 1, 0, 10, 0.5, 5),
        d_factor("FAC_DOS", "Factor doble", "", 0, 2, 2, 1, 2),
        d_float_fac("NUM_CON_FAC", "Real por factor", "A", 1, 1, 5, 0.5, 2, 1, ["FAC_DOS"]),
        d_int32("NUM_FIJO", "Entero fijo", "", 1, 3, 3, 1, 3),
        d_int32("NUM_CUATROS", "Entero de cuatro en cuatro", "", 1, 1, 20, 4, 5)]))
    return p


def perfil_registros_muestra():
    """The full sample with fifty event types and, after its maximeters, a
    tabulated table of the five field types (date, magnitude, 16-bit count,
    32-bit value, duration) whose default sort element is 2 (the count)."""
    p = perfil_completo()
    p.tipos_sucesos = list(range(1, 51))
    p.datos_tabulados = p.datos_tabulados + [("DT_CINCO", "Cinco tipos", 41, 2, [
        ("DT_C_FECHA", "Fecha", "Fecha-del registro", "HORA", "CP56TIME2A", 0),
        ("DT_C_MAGNITUD", "Magnitud", "Magnitud-medida", "INT", "UI16", 1),
        ("DT_C_CUENTA", "Cuenta", "Cuenta-de sucesos", "INT", "UI16", 2),
        ("DT_C_VALOR", "Valor", "Valor-con signo", "INT", "UI32", 3),
        ("DT_C_DURACION", "Duración", "Duración-acumulada", "INT", "UI32", 4)])]
    return p


# ---- the sample devices' texts in English ---------------------------------------------------------------
#
# A device's texts (its tree's groups, settings, states and actions, their
# options) pass the data dictionary of the user's language when a profile is
# read; the English data file carries the samples' texts in English, in a
# block of its own that this script rewrites.

DATOS_INGLES = os.path.join(RAIZ, "data", "programdata", "Vantor", "Setara-DataBase", "idiomas", "datos_ingles.txt")
MARCA_TEXTOS_MUESTRA = "# textos de los equipos de muestra (scripts/genera_perfiles.py)"

TEXTOS_INGLES = {
    "Abrir interruptor": "Open breaker", "Acciones": "Actions", "Activas": "Active", "Adelante": "Forward",
    "Ajustes": "Settings", "Alarma": "Alarm", "Alarma Buchholz": "Buchholz alarm", "Alarmas": "Alarms",
    "Alto": "High", "Alto (kA)": "High (kA)", "Arranque": "Pickup", "Arranque 50": "50 pickup",
    "Arranque 50 de rango fijo": "Fixed-range 50 pickup", "Arranque 51": "51 pickup", "Arranque 87": "87 pickup",
    "Arranque I51": "I51 pickup", "Arranque I51N": "I51N pickup", "Arranque I67N": "I67N pickup",
    "Arranque de intensidad": "Current pickup", "Arranque diferencial": "Differential pickup",
    "Arranque escalón 1 de frecuencia": "Frequency step 1 pickup",
    "Arranque escalón 2 de frecuencia": "Frequency step 2 pickup",
    "Arranque externo en la tabla": "External pickup in the table", "Arranque fase A": "Phase A pickup",
    "Arranque fase B": "Phase B pickup", "Arranque máxima tensión": "Overvoltage pickup",
    "Arranque mínima tensión": "Undervoltage pickup", "Arranque por orden remota": "Pickup by remote order",
    "Arranques": "Pickups", "Arranques de oscilografía": "Oscillography triggers",
    "Arranques externos": "External pickups", "Arranques por tabla": "Pickups by table", "Atrás": "Backward",
    "Aviso": "Warning", "Bajo": "Low", "Bajo (kA)": "Low (kA)", "Bloqueado": "Blocked",
    "Bloquear reenganchador": "Block recloser", "Bloqueo": "Block", "Bloqueo 50": "50 block",
    "Bloqueo 87": "87 block", "Bloqueo del reenganchador": "Recloser block", "Básico": "Basic",
    "Cambio a tabla 2": "Change to table 2", "Cambio de tabla por entrada": "Table change by input",
    "Canal de la fase A": "Phase A channel", "Canal de la fase B": "Phase B channel",
    "Canal de la fase C": "Phase C channel", "Canales digitales del oscilo": "Oscillography digital channels",
    "Canales digitales registrados": "Recorded digital channels", "Cero": "Zero",
    "Cerrar interruptor": "Close breaker", "Ciclos de prefalta": "Prefault cycles",
    "Comprobación de sincronismo": "Synchronism check", "Comunicaciones": "Communications",
    "Contadores": "Counters", "Control habilitado": "Control enabled", "Curva 51": "51 curve",
    "Curva I51": "I51 curve", "Curva I51N": "I51N curve", "Curva I67N": "I67N curve",
    "Curva de usuario": "User curve", "Desbloquear reenganchador": "Unblock recloser", "Desbloqueo": "Unblock",
    "Diferencial": "Differential", "Direccional de neutro": "Neutral directional",
    "Direccionalidad I51": "I51 directionality", "Direccionalidad I51N": "I51N directionality",
    "Direccionalidad I67N": "I67N directionality", "Direcciones": "Addresses", "Dirección IP": "IP address",
    "Dirección MAC": "MAC address", "Dirección MAC de la red de respaldo": "Backup network MAC address",
    "Dirección PROCOME": "PROCOME address", "Dirección del equipo en el puerto serie": "Device address on the serial port",
    "Dirección del equipo en la red": "Device address on the network", "Disparo": "Trip",
    "Disparo 21": "21 trip", "Disparo 27": "27 trip", "Disparo 50": "50 trip", "Disparo 51": "51 trip",
    "Disparo 51N": "51N trip", "Disparo 59": "59 trip", "Disparo 67N": "67N trip", "Disparo 81": "81 trip",
    "Disparo 87": "87 trip", "Disparo Buchholz": "Buchholz trip", "Disparo diferencial": "Differential trip",
    "Disparo distancia": "Distance trip", "Disparo externo": "External trip", "Disparo fase A": "Phase A trip",
    "Disparo fase B": "Phase B trip", "Disparos": "Trips", "Distancia": "Distance",
    "Duración de cada registro": "Length of each record", "Emergencia": "Emergency", "En ciclo": "In cycle",
    "Enclavamientos": "Interlocks", "Entrada externa": "External input", "Entradas": "Inputs",
    "Entradas GOOSE": "GOOSE inputs", "Entradas lógicas": "Logic inputs",
    "Entradas, salidas y leds": "Inputs, outputs and LEDs", "Envío de faltas": "Fault sending",
    "Envío de sucesos": "Event sending", "Equipo en servicio": "Device in service", "Equipo listo": "Device ready",
    "Error": "Error", "Escalón de bloqueo": "Blocking step", "Esquema de teleprotección": "Teleprotection scheme",
    "Estado": "Status", "Estado del reenganchador": "Recloser status",
    "Extremadamente inversa IEC": "IEC extremely inverse",
    "Factor de compensación homopolar": "Zero-sequence compensation factor", "Factor de potencia": "Power factor",
    "Factor de secundario": "Secondary factor", "Fallo de interruptor": "Breaker failure",
    "Faltas pendientes": "Pending faults", "Fasor de V1": "V1 phasor", "Fasor de intensidad IA": "Current phasor IA",
    "Fasor de tensión VA": "Voltage phasor VA", "Fasores y ángulos": "Phasors and angles",
    "Fecha del último disparo": "Date of the last trip", "Frecuencia": "Frequency",
    "Frecuencia nominal": "Rated frequency", "Fuera de servicio": "Out of service", "Generales": "General",
    "Habilitación 50": "50 enable", "Habilitación 51": "51 enable", "Habilitación I51": "I51 enable",
    "Habilitación I51N": "I51N enable", "Habilitación I67N": "I67N enable",
    "Habilitación de sincrofasores": "Synchrophasor enable",
    "Habilitación escalón 1 de frecuencia": "Frequency step 1 enable",
    "Habilitación escalón 2 de frecuencia": "Frequency step 2 enable",
    "Habilitación fallo de interruptor": "Breaker failure enable",
    "Habilitación máxima tensión": "Overvoltage enable", "Habilitación mínima tensión": "Undervoltage enable",
    "Históricos pendientes": "Pending histories", "Hora de sincronización diaria": "Daily synchronisation time",
    "Hora del informe diario": "Daily report time", "Impedancia de secuencia directa": "Positive-sequence impedance",
    "Información": "Information", "Instantáneo de fases": "Phase instantaneous",
    "Intensidad de línea": "Line current", "Intensidad de neutro": "Neutral current",
    "Intensidad diferencial": "Differential current", "Intensidad diferencial A": "Differential current A",
    "Intensidad fase A": "Phase A current", "Intensidad fase B": "Phase B current",
    "Intensidad fase C": "Phase C current", "Intensidad nominal": "Rated current",
    "Intensidad nominal 1 A": "Rated current 1 A", "Intensidad nominal 5 A": "Rated current 5 A",
    "Intensidad nominal de fases": "Phase rated current", "Intensidad nominal del 50": "50 rated current",
    "Interruptor": "Breaker", "Interruptor abierto": "Breaker open",
    "Intervalo mínimo entre reenganches": "Minimum interval between reclosures", "Inversa ANSI": "ANSI inverse",
    "Inversa IEC": "IEC inverse", "Leds del frontal": "Front LEDs", "Local": "Local",
    "Local y remoto": "Local and remote", "Longitud de la línea": "Line length",
    "Longitud del registro": "Record length", "Lógica de entradas": "Input logic",
    "Magnitud de arranque por nivel": "Pickup magnitude by level",
    "Magnitud de frecuencia de arranque": "Pickup frequency magnitude",
    "Magnitud de usuario de arranque": "Pickup user magnitude",
    "Magnitud mostrada en pantalla": "Magnitude shown on the display", "Mandos": "Commands", "Medidas": "Measurements",
    "Medidas de línea": "Line measurements", "Medio": "Medium", "Mensajes de faltas": "Fault messages",
    "Mensajes de sucesos": "Event messages", "Modo de mando": "Command mode",
    "Modo de redundancia IEC 61850": "IEC 61850 redundancy mode", "Modo de reenganche": "Reclosing mode",
    "Modo del reenganchador": "Recloser mode", "Mono y trifásico": "Single and three phase",
    "Monofásico": "Single phase", "Muy inversa ANSI": "ANSI very inverse", "Muy inversa IEC": "IEC very inverse",
    "Máscara de red": "Network mask", "Máscaras": "Masks", "Máscaras de registro": "Record masks",
    "Máscaras de sucesos": "Event masks", "Ninguno": "None", "No direccional": "Non-directional",
    "Nombre de la posición": "Bay name", "Nombre de la subestación": "Substation name",
    "Número de ciclos": "Number of cycles", "Número de disparos": "Number of trips",
    "Número de maniobras": "Number of operations", "Número de reenganches": "Number of reclosures",
    "Número de registros": "Number of records", "Orden remota": "Remote order", "Oscilografía": "Oscillography",
    "Oscilos pendientes": "Pending oscillography", "Par de bloqueo I51": "I51 blocking pair",
    "Par de bloqueo I51N": "I51N blocking pair", "Par de bloqueo I67N": "I67N blocking pair",
    "Parte imaginaria de V1": "V1 imaginary part", "Parte imaginaria de VA": "VA imaginary part",
    "Parte real de V1": "V1 real part", "Parte real de VA": "VA real part", "Pasarela": "Gateway",
    "Pendiente por fase": "Slope per phase", "Perfil de comunicaciones": "Communications profile",
    "Periodo de inactividad": "Idle period", "Posiciones": "Bays", "Posición del interruptor": "Breaker position",
    "Potencia activa": "Active power", "Potencia activa trifásica": "Three-phase active power",
    "Potencia reactiva": "Reactive power", "Potencia reactiva trifásica": "Three-phase reactive power",
    "Potencias": "Powers", "Primario": "Primary", "Primera señal de arranque": "First pickup signal",
    "Protecciones en disparo": "Protections tripped", "Protecciones en reposo": "Protections at rest",
    "Protección": "Protection", "Protocolo": "Protocol", "Protocolos": "Protocols",
    "Puerto del servidor syslog": "Syslog server port", "Puerto serie": "Serial port",
    "Puesta a cero de maniobras": "Reset operation count", "Puesta a cero de reenganches": "Reset reclosure count",
    "Puesta a cero del contador de disparos": "Reset trip counter", "Red": "Network",
    "Reenganchador": "Recloser", "Reenganchador en ciclo": "Recloser in cycle", "Reenganche": "Reclosure",
    "Reenganche bloqueado por orden externa del telemando": "Reclosure blocked by external remote-control order",
    "Reenganche monofásico con comprobación de sincronismo": "Single-phase reclosure with synchronism check",
    "Reenganche monofásico y trifásico sin comprobación": "Single and three-phase reclosure without check",
    "Reenganche trifásico con comprobación de sincronismo": "Three-phase reclosure with synchronism check",
    "Reenganche trifásico tras disparo monofásico": "Three-phase reclosure after single-phase trip",
    "Registro de sucesos": "Event record", "Registros": "Records", "Registros pendientes": "Pending records",
    "Relación de transformación de intensidad": "Current transformer ratio",
    "Relación de transformación de neutro": "Neutral transformer ratio",
    "Relación de transformación de tensión": "Voltage transformer ratio", "Remoto": "Remote",
    "Reposiciones": "Resets", "Reposición": "Reset", "Reposición de alarmas": "Alarm reset",
    "Reposición de leds": "LED reset", "Reposo": "At rest", "Repuestas": "Reset", "Repuestos": "Reset",
    "Resistencia de la zona de carga": "Load zone resistance", "Resúmenes": "Summaries",
    "Salidas y leds": "Outputs and LEDs", "Secundario": "Secondary", "Segunda señal de arranque": "Second pickup signal",
    "Selección de intensidad nominal": "Rated current selection", "Selección de medida": "Measurement selection",
    "Selectores de unidades": "Unit selectors", "Severidad": "Severity", "Severidad mínima": "Minimum severity",
    "Señal de alarma": "Alarm signal", "Señal de alarma externa": "External alarm signal",
    "Señal de arranque externa": "External pickup signal", "Señal de bloqueo del 50": "50 blocking signal",
    "Señal de disparo externo": "External trip signal", "Señal de usuario de arranque": "Pickup user signal",
    "Señales": "Signals", "Señales de distinto tipo": "Signals of different kinds",
    "Señales de maniobra": "Operation signals", "Señales del equipo": "Device signals",
    "Sin redundancia": "No redundancy", "Sin reponer": "Not reset", "Sincrofasores": "Synchrophasors",
    "Sincronización horaria": "Time synchronisation", "Sobrealcance permisivo": "Permissive overreach",
    "Sobreintensidad de fases": "Phase overcurrent", "Sobreintensidad de neutro": "Neutral overcurrent",
    "Subalcance permisivo": "Permissive underreach", "Sucesos": "Events", "Sucesos de control": "Control events",
    "Sucesos de protección": "Protection events", "Sucesos habilitados": "Enabled events",
    "Sucesos pendientes": "Pending events", "Tabla activa por defecto": "Default active table",
    "Temperatura": "Temperature", "Temperatura alta": "High temperature", "Temporización 50": "50 time delay",
    "Temporización de disparo a barras": "Bus trip time delay", "Temporización de redisparo": "Retrip time delay",
    "Temporización escalón 1": "Step 1 time delay", "Temporización escalón 2": "Step 2 time delay",
    "Temporización máxima tensión": "Overvoltage time delay", "Temporización mínima tensión": "Undervoltage time delay",
    "Tensión": "Voltage", "Tensión VA": "Voltage VA", "Tensión de barras": "Bus voltage",
    "Tensión de secuencia directa": "Positive-sequence voltage", "Tensión del lado de alta": "High-side voltage",
    "Tensión fase A": "Phase A voltage", "Tensión fase B": "Phase B voltage", "Tensión fase C": "Phase C voltage",
    "Tensión máxima": "Maximum voltage", "Tensión mínima": "Minimum voltage", "Tensión nominal": "Rated voltage",
    "Tercera señal de arranque": "Third pickup signal",
    "Tiempo de bloqueo tras cierre manual": "Block time after manual close", "Tiempo de reposición": "Reset time",
    "Tiempo fijo": "Definite time", "Tiempo fijo I51": "I51 definite time", "Tiempo fijo I51N": "I51N definite time",
    "Tiempo fijo I67N": "I67N definite time", "Tiempo muerto": "Dead time",
    "Tiempo muerto monofásico": "Single-phase dead time", "Tiempo muerto trifásico": "Three-phase dead time",
    "Trifásico": "Three phase", "Umbral de conexión por potencia reactiva": "Reactive power connection threshold",
    "Umbral de desconexión por potencia reactiva": "Reactive power disconnection threshold",
    "Umbrales": "Thresholds", "Unidades": "Units", "Unidades de intensidad": "Current units",
    "Unidades de tensión": "Voltage units", "Velocidad del puerto": "Port speed",
    "Ángulo de I1 respecto de V1": "Angle of I1 to V1", "Ángulo de IA respecto de VA": "Angle of IA to VA",
    "Ángulo de V1": "V1 angle", "Ángulo de VA": "VA angle", "Ángulo de VB": "VB angle",
    "Ángulo de la impedancia directa": "Positive-sequence impedance angle",
    "Ángulo de la zona de carga": "Load zone angle", "Ángulos": "Angles", "Índice de tiempo 51": "51 time dial",
    "Índice de tiempo I51": "I51 time dial", "Índice de tiempo I51N": "I51N time dial",
    "Índice de tiempo I67N": "I67N time dial", "Último disparo": "Last trip", "Último reenganche": "Last reclosure",
    "Fasores sin referencia horaria": "Phasors without time reference", "Inhibido": "Inhibited",
    "Permitido": "Allowed", "Maxímetros": "Maximum demand", "Lógica": "Logic", "Entradas digitales": "Digital inputs",
    # The commands' states, the magnitudes' options and the sample configurations' user groups.
    "Abierto": "Open", "Cerrado": "Closed", "Indeterminado": "Undetermined", "Desbloqueado": "Unblocked",
    "Seccionador": "Disconnector", "Abrir seccionador": "Open disconnector", "Cerrar seccionador": "Close disconnector",
    "Maniobra": "Operation", "Fase A": "Phase A", "Fase B": "Phase B", "Fase C": "Phase C", "Tierra": "Ground",
    "Sin falta": "No fault", "Sin disparo": "No trip", "Normal": "Normal", "Prueba": "Test", "Repuesto": "Reset",
    "Medidas de usuario": "User measurements", "Entradas de usuario": "User inputs",
    "Potencia aparente": "Apparent power", "Contador de usuario": "User counter",
    "Arranque de usuario": "User pickup", "Ajustes de usuario": "User settings",
    "Banda muerta de sucesos": "Event deadband", "Contadores de usuario": "User counters",
    "Envío de sucesos de usuario": "User event sending", "Factor de usuario": "User factor",
    "Faltas syslog de usuario": "User syslog faults", "Límite de usuario": "User limit",
    "Límites de usuario": "User limits", "Maniobras de usuario": "User operations", "Modo de usuario": "User mode",
    "Nivel de faltas de usuario": "User fault level", "Nombre de usuario": "User name",
    "Puesta a cero del contador de usuario": "Reset user counter", "Rearme de usuario": "User rearm",
    "Reposiciones de usuario": "User resets", "Reposición de usuario": "User reset",
    "Retardo de usuario": "User delay", "Severidad de usuario": "User severity",
    "Sincronización de usuario": "User synchronisation", "Sucesos de usuario": "User events",
    "Sucesos syslog de usuario": "User syslog events",
    # The names by number of the profiles' and configurations' text tables,
    # and the synoptic's translated texts.
    "Alarma repuesta": "Alarm reset", "Arranque 21": "21 pickup", "Arranque 67N": "67N pickup",
    "Bloqueo de usuario": "User block", "Cierre manual": "Manual close", "Estado de maniobra": "Operation state",
    "Estado general": "General status", "Intensidad de secuencia inversa": "Negative-sequence current",
    "Intensidades": "Currents", "Ninguna": "None", "Orden de sincronización": "Synchronisation order",
    "Otros": "Others", "Tensión de secuencia inversa": "Negative-sequence voltage", "Tipo de disparo": "Trip type",
    "Tipo de falta": "Fault type",
}

# Texts that read the same in English: units, names and the states named by
# a device's magnitude or signal number, which the program resolves itself.
SIN_TRADUCCION = {"kA", "kV", "Mvar", "Syslog", "A", "V", "IA", "IB", "IC", "IN"}

# Numbered texts, by their pattern.
PATRONES_INGLES = [
    (r"Ajuste (\d+) de la función (\d+)", r"Setting \1 of function \2"),
    (r"Canal digital (\d+) del oscilo", r"Oscillography digital channel \1"),
    (r"Entrada (\d+) posición (\d+)", r"Input \1 position \2"), (r"Entrada (\d+)", r"Input \1"),
    (r"Entrada (\d+) repuesta", r"Input \1 reset"),
    (r"Entrada de usuario (\d+)", r"User input \1"),
    (r"Entradas digitales posición (\d+)", r"Digital inputs position \1"),
    (r"Salidas y leds posición (\d+)", r"Outputs and LEDs position \1"),
    (r"Tipo de red posición (\d+)", r"Network type position \1"),
    (r"(\d+) registros", r"\1 records"), (r"Salida (\d+)", r"Output \1"), (r"Led (\d+)", r"LED \1"),
    (r"Señal GOOSE (\d+)", r"GOOSE signal \1"), (r"Señal (\d+)", r"Signal \1"), (r"Magnitud (\d+)", r"Magnitude \1"),
    (r"Canal (\d+)", r"Channel \1"), (r"Tabla (\d+)", r"Table \1"), (r"Unidad del canal (\d+)", r"Channel \1 unit"),
    (r"Función (\d+)", r"Function \1"), (r"Barra (\d+)", r"Bar \1"),
    (r"Barra (\d+) en los registros", r"Bar \1 in the records"), (r"Posición (\d+)", r"Bay \1"),
    (r"Posición (\d+) en los registros", r"Bay \1 in the records"), (r"Perfil (\d+)", r"Profile \1"),
    (r"Nombre de la magnitud (\d+)", r"Name of magnitude \1"), (r"Nombre del fasor (\w+)", r"Phasor \1 name"),
    (r"Envío del fasor (\w+)", r"Phasor \1 sending"),
    (r"Alcance reactivo zona (\d+)", r"Zone \1 reactive reach"),
    (r"Alcance resistivo a tierra zona (\d+)", r"Zone \1 ground resistive reach"),
    (r"Alcance resistivo entre fases zona (\d+)", r"Zone \1 phase-to-phase resistive reach"),
    (r"Alcance zona (\d+)", r"Zone \1 reach"), (r"Dirección zona (\d+)", r"Zone \1 direction"),
    (r"Habilitación zona (\d+)", r"Zone \1 enable"),
    (r"Temporización a tierra zona (\d+)", r"Zone \1 ground time delay"),
    (r"Temporización entre fases zona (\d+)", r"Zone \1 phase-to-phase time delay"),
    (r"Temporización zona (\d+)", r"Zone \1 time delay"),
    (r"Ángulo característico zona (\d+)", r"Zone \1 characteristic angle"), (r"Zona (\d+)", r"Zone \1"),
]


def texto_ingles(texto):
    """The English of a sample text, or None when it has none (or needs none)."""
    if texto in TEXTOS_INGLES:
        return TEXTOS_INGLES[texto]
    if texto in SIN_TRADUCCION or re.fullmatch(r"S[AD]_0x[0-9A-Fa-f]{4}", texto):
        return texto
    for patron, ingles in PATRONES_INGLES:
        if re.fullmatch(patron, texto):
            return re.sub(patron, ingles, texto)
    return None


def textos_campos(linea, textos):
    """The fields of a profile line that are words, not numbers or acronyms."""
    for c in linea.split(","):
        c = c.strip().strip('"')
        if re.search(r"[a-záéíóúñ]", c) and not re.fullmatch(r"0x[0-9a-fA-F]+|[-0-9.e]+", c):
            textos.append(c)


def textos_arbol(perfil):
    """Every text of the profile's trees a user reads: each node's text and the
    texts among its descriptor's fields (options, bits, signals), as the
    reader sees them ('@' read as ',')."""
    textos = []

    def campos(linea):
        textos_campos(linea, textos)

    def nodo(n):
        if getattr(n, "texto", None):
            textos.append(n.texto)
        for l in getattr(n, "lineas", []):
            campos(l)
        if isinstance(n, (Estado, Accion)) and n.cola:
            campos(n.cola)
        if isinstance(n, Ajuste) and n.tipo in (DBOOL, DBITSIMPLE):
            campos(",".join(n.cola.split(",")[:2]))  # the texts of 0 and 1
        for h in getattr(n, "hijos", []):
            nodo(h)

    for raiz in (perfil.estado, perfil.ajustes, perfil.acciones):
        if raiz is not None:
            nodo(raiz)
    return [t.replace("@", ",") for t in textos]


def textos_recursos(perfil):
    """The texts of the profile's commands, their states, its magnitudes'
    options and its tabulated tables' names, and those of its sample
    configuration."""
    textos = []
    for _acro, texto, _opciones, estados in perfil.mandos:
        textos.append(texto)
        textos.extend(t for t, _m, _v in estados)
    for magnitud in perfil.magnitudes:
        textos.extend(t for _v, t in magnitud[8])
    textos.extend(dt[1] for dt in perfil.datos_tabulados)  # the tables' names; their columns are the device's
    configuracion = configuracion_de(perfil)(perfil) if perfil.nombre in IDENTIDADES else ""
    return [t.replace("@", ",") for t in textos] + textos_configuracion(configuracion)


# The blocks of a configuration file whose texts pass the data dictionary (its
# own text table, CFG_TEXTOS, translates itself).
BLOQUES_CFG_TRADUCIDOS = ("CFG_RECURSOS", "ESTADO_61850", "AJUSTES_61850", "MANIOBRAS_61850")


def textos_configuracion(texto):
    """The texts of a configuration file a user reads: its user groups, states,
    settings and actions, their options, and its commands and magnitudes."""
    textos = []
    bloque = None
    for linea in texto.split("\r\n"):
        marca = re.fullmatch(r"\[([{}])(\w+)\]", linea.strip())
        if marca:
            bloque = marca.group(2) if marca.group(1) == "{" else None
            continue
        if bloque not in BLOQUES_CFG_TRADUCIDOS or linea.lstrip().startswith("#"):
            continue
        campos = linea.strip().split(",")
        if campos[0] in ("GRUPOESTADO", "GRUPOAJUSTES", "GRUPOACCIONES", "ESTADO", "AJUSTE"):
            # The node's text alone: its unit and a text setting's default are not words to translate.
            textos_campos(campos[2], textos)
        else:
            textos_campos(linea, textos)
    return [t.replace("@", ",") for t in textos]


def textos_numerados(perfil):
    """The names by number a device shows from its profile's text table and
    its configuration's (magnitudes, events and signals): they pass the data
    dictionary as the table is read."""
    textos = []
    if perfil.textos:
        for tabla in perfil.textos[1:4]:
            textos.extend(t for _n, t in tabla)
    configuracion = configuracion_de(perfil)(perfil) if perfil.nombre in IDENTIDADES else ""
    en_textos = False
    for linea in configuracion.split("\r\n"):
        if linea.strip() in ("[{CFG_TEXTOS]", "[}CFG_TEXTOS]"):
            en_textos = linea.strip() == "[{CFG_TEXTOS]"
            continue
        campos = linea.split(",", 2)
        # A number, a row or second number, a name: the data rows have a text second.
        if en_textos and len(campos) == 3 and campos[0].strip().isdigit() and campos[1].strip().isdigit():
            textos.append(campos[2].strip())
    return [t.replace("@", ",") for t in textos]


def textos_sinoptico():
    """The synoptic's texts that pass the data dictionary (its TXT_D cells)."""
    return [c[1] for c in CELDAS_SINOPTICO if c[0] == "TXT_D" and not re.fullmatch(r"S[AD]_0x[0-9A-Fa-f]+", c[1])]


def escribe_textos_ingles(perfiles):
    """Rewrites the samples' block of the English data file: its hand-written
    rows stay as they are, the block follows them and the count covers both."""
    with open(DATOS_INGLES, "rb") as f:
        lineas = f.read().decode("cp1252").split("\r\n")
    cuenta = next(i for i, l in enumerate(lineas) if l.strip() and not l.startswith("#"))
    fin = next(i for i in range(cuenta + 1, len(lineas)) if re.fullmatch(r"\s*\d+\s*", lineas[i]))
    # The section's comment lines that introduce the next one stay with it.
    while lineas[fin - 1].startswith("#"):
        fin -= 1
    propias = [l for l in lineas[cuenta + 1:fin] if not l.startswith(MARCA_TEXTOS_MUESTRA)]
    if MARCA_TEXTOS_MUESTRA in lineas[cuenta + 1:fin]:
        propias = lineas[cuenta + 1:lineas.index(MARCA_TEXTOS_MUESTRA)]
    fuentes = set(re.findall(r'^\s*\d+,\s*"([^"]*)"', "\n".join(propias), re.M))
    n = sum(1 for l in propias if l.strip() and not l.startswith("#"))
    bloque = [MARCA_TEXTOS_MUESTRA]
    vistos = set()
    sin_ingles = set()
    # The trees first, then what the profiles and configurations add, then
    # their names by number and the synoptic's texts.
    for texto in ([t for p in perfiles for t in textos_arbol(p)] + [t for p in perfiles for t in textos_recursos(p)] +
                  [t for p in perfiles for t in textos_numerados(p)] + textos_sinoptico()):
        clave = texto.replace(",", "@")
        if clave in vistos or clave in fuentes:
            continue
        vistos.add(clave)
        ingles = texto_ingles(texto)
        if ingles is None:
            sin_ingles.add(texto)
            continue
        if ingles == texto:
            continue
        n += 1
        bloque.append('%d, "%s", "%s"' % (n, clave, ingles.replace(",", "@")))
    lineas = lineas[:cuenta] + [str(n)] + propias + bloque + lineas[fin:]
    with open(DATOS_INGLES, "wb") as f:
        f.write("\r\n".join(lineas).encode("cp1252"))
    print("%s: %d textos de los equipos de muestra en inglés" % (os.path.relpath(DATOS_INGLES, RAIZ), len(bloque) - 1))
    for texto in sorted(sin_ingles):
        print("  sin inglés: %s" % texto)


def configuracion_de(perfil):
    """The writer of the sample configuration of the profile."""
    return {"PUQ50000": texto_configuracion_completa,
            "AKVE3000": texto_configuracion_dos_ajustes}.get(perfil.nombre, texto_configuracion)


def main():
    if len(sys.argv) > 1:
        return main_grande(sys.argv[1:])
    for nombre, perfil in (("RQMA4200.prp", perfil_xum_logica()), ("AKVE3100.prp", perfil_kve_logica())):
        escribe(os.path.join(DIR_PRUEBAS, nombre), perfil)
    escribe_binario(os.path.join(DIR_PRUEBAS, "logica_RQMA4200.pr3"), logica_xum().encode("cp1252"))
    escribe_binario(os.path.join(DIR_PRUEBAS, "logica_AKVE3100.pr3"), logica_kve().encode("cp1252"))
    for nombre, perfil in (("PDVF1000.prp", perfil_sef()), ("WUD21000.prp", perfil_haz()),
                           ("AKVE3000.prp", perfil_kve()), ("RQMA4000.prp", perfil_xum()),
                           ("PUQ50000.prp", perfil_puq()), ("LPDF7200.prp", perfil_completo()),
                           ("MQX81000.prp", perfil_qx()), ("RQMA4100.prp", perfil_xum_qx()),
                           ("LPDF7300.prp", perfil_sincrofasores())):
        escribe(os.path.join(DIR_PERFILES, nombre), perfil)
        configuracion = configuracion_de(perfil)
        escribe_binario(os.path.join(DIR_RELE, "ajustes_%s.txt" % perfil.nombre),
                        texto_ajustes_rele(perfil).encode("ascii"))
        for carpeta in (DIR_CONFIGURACIONES, DIR_CONFIGURACIONES_PLANTILLA):
            escribe_binario(os.path.join(carpeta, "CFG_%s.cfp" % perfil.nombre), configuracion(perfil).encode("cp1252"))
    for perfil in (perfil_completo(), perfil_xum(), perfil_kve()):
        escribe_binario(os.path.join(DIR_RELE, "registros_%s.txt" % perfil.nombre),
                        texto_registros_rele(perfil).encode("ascii"))
    perfil = perfil_completo()
    escribe_binario(os.path.join(DIR_RELE, "registros_vivo_%s.txt" % perfil.nombre),
                    texto_registros_vivo(perfil).encode("ascii"))
    escribe_binario(os.path.join(DIR_RELE, "oscilos_%s.txt" % perfil.nombre), texto_oscilos_vivo().encode("ascii"))
    escribe_binario(os.path.join(DIR_PRUEBAS, "perfil_protocolo_p30.prp"), texto_perfil_protocolo().encode("cp1252"))
    escribe(os.path.join(DIR_PRUEBAS, "PUQ50010.prp"), perfil_solo_idiomas())
    escribe(os.path.join(DIR_PRUEBAS, "LPDF7200_lista.prp"), perfil_lista_ajustes())
    escribe(os.path.join(DIR_PRUEBAS, "LPDF7200_sin_resolver.prp"), perfil_texto_sin_resolver())
    escribe(os.path.join(DIR_PRUEBAS, "WUD21000_opciones.prp"), perfil_haz_opciones())
    perfiles_texto_corto()
    escribe(os.path.join(DIR_PRUEBAS, "PDVF1000_numericos.prp"), perfil_sef_numericos())
    escribe(os.path.join(DIR_PRUEBAS, "LPDF7200_registros.prp"), perfil_registros_muestra())
    escribe_binario(os.path.join(DIR_PRUEBAS, "equipos_oscilos.txt"), texto_equipos_oscilos().encode("cp1252"))
    escribe_binario(os.path.join(DIR_PRUEBAS, "cfg_protocolo_p30.cfp"),
                    texto_configuracion_protocolo().encode("cp1252"))
    for nombre, texto in ficheros_cfg_erroneos():
        escribe_binario(os.path.join(DIR_PRUEBAS, nombre), texto.encode("cp1252"))
    # The shipped configurations' faulty variants, for the reports they raise.
    escribe_binario(os.path.join(DIR_PRUEBAS, "CFG_PUQ50000_senial_ajena.cfp"),
                    texto_configuracion_completa(perfil_puq(), senial_ajena=True).encode("cp1252"))
    escribe_binario(os.path.join(DIR_PRUEBAS, "CFG_AKVE3000_acciones_sin_raiz.cfp"),
                    texto_configuracion_dos_ajustes(perfil_kve(), acciones_sin_raiz=True).encode("cp1252"))
    escribe_binario(os.path.join(DIR_PERFILES, "LPDF7200.S00"), texto_sinoptico().encode("cp1252"))
    escribe_binario(os.path.join(DIR_CURVAS, "CURVA_SEF_USUARIO.crv"),
                    curva_registro("Curva inversa de usuario",
                                   [(1.1, 40.0), (1.5, 12.0), (2.0, 6.0), (5.0, 1.8), (10.0, 0.9), (20.0, 0.5)]))
    escribe_binario(os.path.join(DIR_CURVAS, "CURVA_HAZ_USUARIO.crv"),
                    curva_puntos("Curva HAZ de usuario", [int(30000 / (1 + i)) for i in range(48)]))
    # With the logic samples, whose printout the pictures show.
    escribe_textos_ingles([perfil_completo(), perfil_sef(), perfil_haz(), perfil_kve(), perfil_xum(), perfil_puq(),
                           perfil_qx(), perfil_xum_qx(), perfil_sincrofasores(), perfil_xum_logica(),
                           perfil_kve_logica()])
    escribe(os.path.join(DIR_BENCH, "LPDF9900.prp"), perfil_grande())
    escribe(os.path.join(DIR_BENCH, "LPDF9902.prp"), perfil_grande(2))
    return 0


def main_grande(argumentos):
    """--grande MODELO FUNCIONES GENERALES CARPETA: only a large profile of that
    many functions (105 settings in six tables each) and general groups (60
    settings each), as CARPETA/MODELO.prp, for the benchmarks and tests that
    need a model of a given size."""
    if len(argumentos) != 5 or argumentos[0] != "--grande":
        sys.stderr.write("uso: genera_perfiles.py [--grande MODELO FUNCIONES GENERALES CARPETA]\n")
        return 2
    modelo, funciones, generales, carpeta = argumentos[1], int(argumentos[2]), int(argumentos[3]), argumentos[4]
    perfil = perfil_grande(n_funciones=funciones, n_generales=generales, nombre=modelo)
    datos = perfil.texto().encode("cp1252")
    os.makedirs(carpeta, exist_ok=True)
    with open(os.path.join(carpeta, modelo + ".prp"), "wb") as f:
        f.write(datos)
    return 0


if __name__ == "__main__":
    sys.exit(main())
