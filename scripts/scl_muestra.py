"""The parts of a complete SCL document (IEC 61850-6, edition 2, 2007B4) that
the sample CID generators share: the edition's attributes of <SCL>, an IED's
server with one logical device holding LN0 and the physical device's node,
the subnetwork's connected access points, and the data type templates those
nodes use. Every line is
returned without indentation; p is the SCL namespace's prefix with its
colon, or empty.

Used by data/genera_cid_tcf.py and scripts/genera_cid.py.
"""

# The edition the samples state on <SCL>: IEC 61850-6 edition 2, release 4
# of its schema (2007B4).
EDICION = 'version="2007" revision="B" release="4"'

TIPO_LLN0 = "VANTOR_LLN0"
TIPO_LPHD = "VANTOR_LPHD"


def server(p="", ldevice="PROT"):
    """A Server element: no authentication, one logical device with LN0 and
    LPHD1."""
    return ['<%sServer>' % p,
            '  <%sAuthentication none="true"/>' % p,
            '  <%sLDevice inst="%s">' % (p, ldevice),
            '    <%sLN0 lnClass="LLN0" inst="" lnType="%s"/>' % (p, TIPO_LLN0),
            '    <%sLN lnClass="LPHD" inst="1" lnType="%s"/>' % (p, TIPO_LPHD),
            '  </%sLDevice>' % p,
            '</%sServer>' % p]


def communication(aps, p=""):
    """A Communication element with one subnetwork connecting the (IED
    name, access point name) pairs of aps."""
    lineas = ['<%sCommunication>' % p, '  <%sSubNetwork name="Estacion" type="8-MMS">' % p]
    for ied, ap in aps:
        lineas.append('    <%sConnectedAP iedName="%s" apName="%s"/>' % (p, ied, ap))
    lineas += ['  </%sSubNetwork>' % p, '</%sCommunication>' % p]
    return lineas


def _da(p, nombre, fc, btype, tipo=None, dchg=False, qchg=False):
    extra = ' type="%s"' % tipo if tipo else ""
    if dchg:
        extra += ' dchg="true"'
    if qchg:
        extra += ' qchg="true"'
    return '    <%sDA name="%s" fc="%s" bType="%s"%s/>' % (p, nombre, fc, btype, extra)


def plantillas(p=""):
    """DataTypeTemplates with every type the server's nodes name: the two
    node types, the data object types of their data objects and the
    enumerations those use."""
    lineas = ['<%sDataTypeTemplates>' % p]
    nodos = [(TIPO_LLN0, "LLN0", [("Mod", "VANTOR_ENC_Mod"), ("Beh", "VANTOR_ENS_Beh"),
                                   ("Health", "VANTOR_ENS_Health"), ("NamPlt", "VANTOR_LPL")]),
             (TIPO_LPHD, "LPHD", [("PhyNam", "VANTOR_DPL"), ("PhyHealth", "VANTOR_ENS_Health"),
                                   ("Proxy", "VANTOR_SPS")])]
    for ident, clase, dos in nodos:
        lineas.append('  <%sLNodeType id="%s" lnClass="%s">' % (p, ident, clase))
        lineas += ['    <%sDO name="%s" type="%s"/>' % (p, n, t) for n, t in dos]
        lineas.append('  </%sLNodeType>' % p)
    estado = [lambda tipo: _da(p, "stVal", "ST", "Enum", tipo, dchg=True),
              lambda tipo: _da(p, "q", "ST", "Quality", qchg=True),
              lambda tipo: _da(p, "t", "ST", "Timestamp")]
    tipos_do = [
        ("VANTOR_ENC_Mod", "ENC", [f("BehaviourModeKind") for f in estado] +
         [_da(p, "ctlModel", "CF", "Enum", "CtlModelKind")]),
        ("VANTOR_ENS_Beh", "ENS", [f("BehaviourModeKind") for f in estado]),
        ("VANTOR_ENS_Health", "ENS", [f("HealthKind") for f in estado]),
        ("VANTOR_LPL", "LPL", [_da(p, n, "DC", "VisString255") for n in ("vendor", "swRev", "d", "configRev")] +
         [_da(p, "ldNs", "EX", "VisString255")]),
        ("VANTOR_DPL", "DPL", [_da(p, n, "DC", "VisString255") for n in ("vendor", "hwRev", "swRev", "serNum",
                                                                         "model")]),
        ("VANTOR_SPS", "SPS", [_da(p, "stVal", "ST", "BOOLEAN", dchg=True), _da(p, "q", "ST", "Quality", qchg=True),
                               _da(p, "t", "ST", "Timestamp")]),
    ]
    for ident, cdc, das in tipos_do:
        lineas.append('  <%sDOType id="%s" cdc="%s">' % (p, ident, cdc))
        lineas += das
        lineas.append('  </%sDOType>' % p)
    enumeraciones = [
        ("BehaviourModeKind", ["on", "on-blocked", "test", "test/blocked", "off"]),
        ("HealthKind", ["Ok", "Warning", "Alarm"]),
        ("CtlModelKind", ["status-only", "direct-with-normal-security", "sbo-with-normal-security",
                          "direct-with-enhanced-security", "sbo-with-enhanced-security"]),
    ]
    for ident, valores in enumeraciones:
        primero = 0 if ident == "CtlModelKind" else 1
        lineas.append('  <%sEnumType id="%s">' % (p, ident))
        lineas += ['    <%sEnumVal ord="%d">%s</%sEnumVal>' % (p, primero + i, v, p) for i, v in enumerate(valores)]
        lineas.append('  </%sEnumType>' % p)
    lineas.append('</%sDataTypeTemplates>' % p)
    return lineas
