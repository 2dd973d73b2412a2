/*
 * Merges a CPT file, and a variable map beside it, into an SCL document already parsed by libxml2.
 * FusionaCPTenCID reads both files and FusionaDatosEnCID does the work: it cuts the CPT into its
 * fields, checks that its profile name equals the type of the first IED, and computes the
 * checksums. It then removes the elements of an earlier merge and writes new Private elements just
 * before the Server. The binary data goes in as hexadecimal chunks. Checks on the CPT come before
 * the first change to the document, but a later failure returns with it partly changed.
 */
#include "fusion.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "registro.h"
#include "platform/read_regular.h"

namespace {

// Bytes per chunk element; each byte becomes two digits, so a full chunk has a Data attribute of
// 128 characters.
constexpr std::size_t kTrozo = 64;
constexpr const char* kSangria = "\n\t\t\t";   // one line break and n - 1 = 3 tabs
constexpr int kSangriaNiveles = 4;
constexpr std::size_t kCabeceraCFG = 6;         // S1 and its check
// 4 + 21 + 1 + 2 + 2 bytes, which puts the version at offset 26 and the checksum at 28.
constexpr std::size_t kCabeceraPRF = 30;        // P, identifier, zero, version, checksum
constexpr std::size_t kIdentificador = 21;

// Least significant byte first, whatever the machine's own order: 2C 01 00 00 gives 300. Each byte
// is widened to unsigned before its shift, because a top byte of 0x80 or more would not fit a
// signed int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The CPT's fields in file order; every length is checked against what is
// left before it is taken.
class LectorCPT {
 public:
  // Keeps a reference, and Toma hands out pointers into the same bytes, so the vector must outlive
  // the reader and those pointers and must not be resized meanwhile.
  explicit LectorCPT(const std::vector<uint8_t>& datos) : datos_(datos) {}
  std::size_t Quedan() const { return datos_.size() - pos_; }
  bool Toma(std::size_t n, const uint8_t*& p) {
    // Comparing with what is left, instead of adding n to the position, cannot overflow on a huge
    // length taken from the file. On failure neither the position nor p changes.
    if (n > Quedan()) return false;
    p = datos_.data() + pos_;
    pos_ += n;
    return true;
  }
  bool Lee32(uint32_t& v) {
    const uint8_t* p = nullptr;
    if (!Toma(4, p)) return false;
    v = Le32(p);
    return true;
  }
  bool Lee8(uint8_t& v) {
    const uint8_t* p = nullptr;
    if (!Toma(1, p)) return false;
    v = *p;
    return true;
  }

 private:
  const std::vector<uint8_t>& datos_;
  std::size_t pos_ = 0;
};

// Takes the number of continuation bytes from the lead byte and checks that each of them is of the
// form 10xxxxxx. A stray continuation byte, C0, C1 or anything above F4 makes the whole text count
// as not UTF-8. An empty text passes.
bool EsUTF8(const std::string& t) {
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    std::size_t siguen = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      siguen = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      siguen = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      siguen = 3;
    } else if (c >= 0x80) {
      return false;
    }
    // The sequence must end inside the text: with C3 as the last byte, one more is needed and only
    // one is left counting C3 itself, so 1 >= 1 refuses it.
    if (siguen >= t.size() - i) return false;
    for (std::size_t k = 1; k <= siguen; ++k) {
      if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
    }
    i += siguen + 1;
  }
  return true;
}

// A text of the file as document text: UTF-8 kept, other bytes read as
// Latin-1; control characters an XML document cannot hold become "?".
std::string TextoXML(const std::string& bytes) {
  std::string t;
  if (EsUTF8(bytes)) {
    t = bytes;
  } else {
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        t += static_cast<char>(c);
      } else {
        // A Latin-1 byte from 0x80 up becomes two bytes: F1 gives C0 | 3 = C3 and then 80 | 31 =
        // B1, which is "ñ" in UTF-8.
        t += static_cast<char>(0xC0 | c >> 6);
        t += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  }
  // Working byte by byte is enough here, since the bytes of a multi-byte character are all 0x80 or
  // more and cannot be mistaken for a control character.
  for (char& c : t) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = '?';
  }
  return t;
}

// The format must take exactly one unsigned. With "%04X" four digits are a minimum, not a limit:
// 0x41 gives 0041 and 0x12AB3C gives 12AB3C.
std::string Formato(const char* formato, unsigned v) {
  char texto[16];
  std::snprintf(texto, sizeof texto, formato, v);
  return texto;
}

std::string Decimal(int64_t v) { return std::to_string(v); }

// The namespace is compared by its URI, so any prefix the document uses for SCL will do, while an
// element without a namespace does not match. The type is tested before ns is read because the
// walk upwards in PrimerNodo can arrive at the document node, which has no such field.
bool EsSCL(xmlNodePtr n, const char* nombre) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && n->ns != nullptr && xmlStrEqual(n->ns->href, BAD_CAST kNamespaceSCL) &&
         xmlStrEqual(n->name, BAD_CAST nombre);
}

// The first node in document order at the end of the chain of SCL elements
// "SCL/IED/...", the SCL element anywhere: what "/descendant::shr:SCL/shr:IED/..."
// selects first. A walk of the tree, which needs no memory.
xmlNodePtr PrimerNodo(xmlDocPtr doc, std::initializer_list<const char*> cadena) {
  std::vector<const char*> nombres(cadena);
  // The document is treated as a node so that it can serve as the end mark when climbing; libxml2
  // lays out both structures with the same leading fields.
  xmlNodePtr raiz = reinterpret_cast<xmlNodePtr>(doc);
  for (xmlNodePtr n = doc->children; n != nullptr;) {
    xmlNodePtr m = n;
    bool casa = true;
    // Names are matched from the last one upwards through the parents, so a chain longer than the
    // node's depth fails at the document node or at a null parent.
    for (auto it = nombres.rbegin(); it != nombres.rend() && casa; ++it, m = m->parent) casa = EsSCL(m, *it);
    if (casa) return n;
    // Descends into elements alone: the children of an entity reference belong to the entity's
    // declaration, and following them would lead out of this tree.
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != raiz && n->next == nullptr) n = n->parent;
    // The climb stopped either at an ancestor with a following sibling, where the walk goes on, or
    // at the document, which ends it.
    n = n != raiz ? n->next : nullptr;
  }
  return nullptr;
}

std::string NombreCualificado(const xmlChar* prefijo, const xmlChar* nombre) {
  std::string q;
  if (prefijo != nullptr) q = std::string(reinterpret_cast<const char*>(prefijo)) + ":";
  return q + reinterpret_cast<const char*>(nombre);
}

// Compares the name as written, prefix included, and not the namespace URI. Elements that declare
// the prefix themselves are therefore recognised as well.
bool TieneModulo(xmlNodePtr n) {
  for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
    if (NombreCualificado(a->ns != nullptr ? a->ns->prefix : nullptr, a->name) == "vantor:Modulo") return true;
  }
  return false;
}

// Where new elements go and with which namespaces; it owns none of these pointers. ns_raiz may be
// null when the root has no namespace, and a null ns_vantor means that each new element declares
// the prefix for itself.
struct Destino {
  xmlDocPtr doc = nullptr;
  xmlNodePtr server = nullptr;
  xmlNsPtr ns_raiz = nullptr;
  xmlNsPtr ns_vantor = nullptr;
};

// Adds a line break and n - 1 tabs as text inside nodo, so 4 gives three tabs. A failure is logged
// and the merge goes on, as only the layout suffers.
void AniadeSangria(xmlDocPtr doc, int n, xmlNodePtr nodo) {
  std::string texto = "\n";
  for (int i = 1; i < n; ++i) texto += '\t';
  xmlNodePtr t = xmlNewDocText(doc, BAD_CAST texto.c_str());
  if (t == nullptr) {
    SCLMERGE_FALLO("createTextNode", "xmlNewDocText");
    return;
  }
  // libxml2 may join the text to a text child already at the end and free t, so t must not be used
  // after a successful call.
  if (xmlAddChild(nodo, t) == nullptr) {
    xmlFreeNode(t);
    SCLMERGE_FALLO("appendChild", "xmlAddChild");
  }
}

// libxml2 hands an attribute back without its name or its text when an
// allocation inside it fails; such a one is taken off again and counts as
// not made, so that no element goes out with a value lost.
bool AtributoEntero(xmlAttrPtr a) {
  if (a == nullptr) return false;
  if (a->name != nullptr && a->children != nullptr && a->children->content != nullptr) return true;
  // This frees the attribute too, so the caller's pointer is dead once false is returned.
  xmlRemoveProp(a);
  return false;
}

// When ns_vantor is null the element's own first declaration is used, so e must already carry it,
// as the elements from NuevoPrivado do. The value has to be UTF-8; texts from the files pass
// through TextoXML first.
bool Atributo(const Destino& d, xmlNodePtr e, const char* nombre, const std::string& valor) {
  // Without the root's declaration the element declares the prefix itself.
  xmlNsPtr ns = d.ns_vantor != nullptr ? d.ns_vantor : e->nsDef;
  if (!AtributoEntero(xmlNewNsProp(e, ns, BAD_CAST nombre, BAD_CAST valor.c_str()))) {
    SCLMERGE_FALLO("setAttribute", nombre);
    return false;
  }
  return true;
}

// A Private element of the root's namespace with its "vantor:Modulo"; the
// "type" every SCL Private carries names the module too.
xmlNodePtr NuevoPrivado(const Destino& d, const char* modulo) {
  xmlNodePtr e = xmlNewDocNode(d.doc, d.ns_raiz, BAD_CAST "Private", nullptr);
  if (e == nullptr) {
    SCLMERGE_FALLO("createNode", "Private");
    return nullptr;
  }
  const std::string tipo = std::string("vantor:") + modulo;
  // The order matters: the prefix is declared on the element before Atributo runs, because
  // Atributo looks for it there. The element is not in the tree yet, so on failure it is freed
  // here, and on success it belongs to the caller until Inserta takes it.
  if ((d.ns_vantor == nullptr && xmlNewNs(e, BAD_CAST kNamespaceVantor, BAD_CAST "vantor") == nullptr) ||
      !AtributoEntero(xmlNewProp(e, BAD_CAST "type", BAD_CAST tipo.c_str())) || !Atributo(d, e, "Modulo", modulo)) {
    xmlFreeNode(e);
    return nullptr;
  }
  return e;
}

// Takes over e in both outcomes: the tree owns it on success, and on failure it is freed here, so
// callers must not free it again. As each element goes right before the Server, successive calls
// leave the elements in the order of the calls.
bool Inserta(const Destino& d, xmlNodePtr e) {
  if (xmlAddPrevSibling(d.server, e) == nullptr) {
    RegistraTraza("%s (%s, %d)\n", "insertBefore", __FILE__, __LINE__);
    xmlFreeNode(e);
    return false;
  }
  return true;
}

// One chunk: false when its hexadecimal text or a document operation fails.
bool AniadeBloquePrivado(const Destino& d, const char* bloque, const uint8_t* datos, std::size_t n, std::size_t offset) {
  std::string hex;
  try {
    hex.resize(2 * n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  static const char digitos[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: the byte 0xA5 becomes "A5".
    hex[2 * i] = digitos[datos[i] >> 4];
    hex[2 * i + 1] = digitos[datos[i] & 0x0F];
  }
  xmlNodePtr e = NuevoPrivado(d, bloque);
  if (e == nullptr) return false;
  if (!Atributo(d, e, "size", Decimal(static_cast<int64_t>(n))) ||
      !Atributo(d, e, "offset", Decimal(static_cast<int64_t>(offset))) || !Atributo(d, e, "Data", hex)) {
    xmlFreeNode(e);
    return false;
  }
  // No free on this path, unlike the one above, because Inserta has already released the element.
  if (!Inserta(d, e)) return false;
  // Chunks of 63 or 64 bytes stay without inner text; a shorter last chunk gets the line break and
  // tabs.
  if (n < 63) AniadeSangria(d.doc, kSangriaNiveles, e);
  return true;
}

bool AniadeBloquesDatos(const Destino& d, const char* bloque, const uint8_t* datos, std::size_t longitud) {
  // A block of 150 bytes gives chunks at offsets 0, 64 and 128 of 64, 64 and 22 bytes. A length of
  // zero adds nothing and succeeds. When a chunk fails, those before it stay in the document.
  for (std::size_t offset = 0; offset < longitud; offset += kTrozo) {
    const std::size_t n = longitud - offset < kTrozo ? longitud - offset : kTrozo;
    if (!AniadeBloquePrivado(d, bloque, datos + offset, n, offset)) {
      RegistraError("%s: %d\n", bloque, static_cast<int>(offset));
      return false;
    }
  }
  return true;
}

// Removes the Private elements an earlier merge left.
void EliminaPrivadosPrevios(xmlNodePtr ap) {
  int hijos = 0;
  // Counts text and comment nodes as well as elements; the figure is used for the trace alone.
  for (xmlNodePtr n = ap->children; n != nullptr; n = n->next) ++hijos;
  RegistraTraza("%s:%d  \n", "Num hijos AccessPoint", hijos);
  int eliminados = 0;
  for (xmlNodePtr n = ap->children; n != nullptr;) {
    // The next sibling is taken first because n may be freed below.
    xmlNodePtr siguiente = n->next;
    if (n->type == XML_ELEMENT_NODE) {
      // By its local name: the elements a merge writes carry the root's
      // prefix when the root has one.
      const xmlChar* prefijo = n->ns != nullptr ? n->ns->prefix : nullptr;
      const bool privado = xmlStrEqual(n->name, BAD_CAST "Private") ||
                           (prefijo != nullptr && std::strcmp(reinterpret_cast<const char*>(prefijo), "vantor") == 0);
      // The module attribute is required too, so Private elements that other tools left in the
      // access point are kept.
      if (privado && TieneModulo(n)) {
        xmlUnlinkNode(n);
        xmlFreeNode(n);
        ++eliminados;
      }
    }
    n = siguiente;
  }
  RegistraTraza("%s:%d  \n", "Num nodos eliminados", eliminados);
}

std::string Recorta(const std::string& t, std::size_t n) { return t.size() > n ? t.substr(0, n) : t; }

// Whole file; false when it cannot be opened or read, does not fit in
// memory (sin_memoria then) or holds more than kMaxEntradaSCL bytes
// (grande then).
bool LeeFichero(const std::string& path, std::vector<uint8_t>& datos, bool& sin_memoria, bool& grande) {
  sin_memoria = false;
  grande = false;
  FILE* f = platform::OpenRegularFileForReading(path, "rb");
  if (f == nullptr) return false;
  bool bien = true;
  try {
    uint8_t trozo[65536];
    std::size_t n = 0;
    while ((n = std::fread(trozo, 1, sizeof trozo, f)) > 0) {
      // The subtraction cannot wrap, since datos starts empty and is not allowed past the limit. A
      // file of exactly kMaxEntradaSCL bytes is accepted, and one more byte sets grande.
      if (n > kMaxEntradaSCL - datos.size()) {
        grande = true;
        break;
      }
      datos.insert(datos.end(), trozo, trozo + n);
    }
    // fread returns 0 both at the end and on an error, so ferror decides whether what was read is
    // the whole file.
    bien = !grande && !std::ferror(f);
  } catch (const std::bad_alloc&) {
    sin_memoria = true;
    bien = false;
  }
  std::fclose(f);
  return bien;
}

}  // namespace

// Keeps two bytes: a is the XOR of the data so far, and b adds up each successive a modulo 256
// from 0x55. For 01 02, a goes 01, 03 and b goes 56, 59, giving 0x0359. With continua the two are
// taken back out of previo, so chained calls give the same result as one call over the joined
// data; the order of the pieces therefore matters.
uint16_t CalculaLRC(uint16_t previo, std::size_t longitud, const uint8_t* datos, bool continua) {
  uint8_t a = 0;
  uint8_t b = 0x55;
  if (continua) {
    a = static_cast<uint8_t>(previo >> 8);
    b = static_cast<uint8_t>(previo & 0xFF);
  }
  for (std::size_t i = 0; i < longitud; ++i) {
    a = static_cast<uint8_t>(a ^ datos[i]);
    b = static_cast<uint8_t>(b + a);
  }
  return static_cast<uint16_t>(a << 8 | b);
}

void InformaErrorCarga(const char* titulo, const std::string& razon) { RegistraTraza("%s %s\n", titulo, razon.c_str()); }

// No value means no IED or no type attribute. An empty string comes with *sin_memoria set when the
// value exists but could not be copied, so the caller must look at the flag before comparing.
std::optional<std::string> LeeTipoIED(xmlDocPtr doc, bool* sin_memoria) {
  *sin_memoria = false;
  xmlNodePtr ied = PrimerNodo(doc, {"SCL", "IED"});
  if (ied == nullptr) {
    InformaErrorCarga("Calling selectSingleNode ", "");
    return std::nullopt;
  }
  RegistraTraza("Result from selectSingleNode:\n");
  for (xmlAttrPtr a = ied->properties; a != nullptr; a = a->next) {
    // An attribute called type in some other namespace is passed over; the one of the schema is
    // unqualified.
    if (a->ns == nullptr && xmlStrEqual(a->name, BAD_CAST "type")) {
      xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
      if (v == nullptr) {
        // A value that is there but could not be copied is no other type.
        *sin_memoria = a->children != nullptr;
        return std::string();
      }
      // libxml2 returned an allocated copy, which is released once the string holds it.
      std::string tipo = reinterpret_cast<const char*>(v);
      xmlFree(v);
      return tipo;
    }
  }
  return std::nullopt;
}

// Turns reading problems into result codes before the document is touched. A CPT that is too
// large, exhausts memory or opens but cannot be read gives kSclCorto; any other failure to read it
// gives kSclSinCPT.
int FusionaCPTenCID(const std::string& path_cpt, xmlDocPtr doc, const std::string& path_mapa) {
  std::vector<uint8_t> cpt;
  bool sin_memoria = false;
  bool grande = false;
  if (!LeeFichero(path_cpt, cpt, sin_memoria, grande)) {
    if (grande) {
      RegistraError("Fichero [%s] de Logica mayor de %zu octetos\n", path_cpt.c_str(), kMaxEntradaSCL);
      return kSclCorto;
    }
    if (sin_memoria) return kSclCorto;
    // A CPT that opens but cannot be read is a short one.
    if (platform::CanReadRegularFile(path_cpt)) return kSclCorto;
    RegistraError("Fichero [%s] de Logica no existe\n", path_cpt.c_str());
    return kSclSinCPT;
  }
  std::vector<uint8_t> mapa;
  const bool hay_mapa = LeeFichero(path_mapa, mapa, sin_memoria, grande);
  if (grande) {
    RegistraError("Fichero [%s] de Mapa de variables mayor de %zu octetos\n", path_mapa.c_str(), kMaxEntradaSCL);
    return kSclCorto;
  }
  if (!hay_mapa && sin_memoria) return kSclCorto;
  // A map that could not be read is passed on as null instead of stopping here, so the CPT part is
  // still checked and written before the missing map is reported.
  return FusionaDatosEnCID(cpt, doc, hay_mapa ? &mapa : nullptr, path_mapa);
}

// Expects, in this order, a counted profile name, a counted list of checksums, and two blocks that
// each start with a type byte and a length. Any result but kSclFusionado may leave doc partly
// merged, so the caller should not treat it as unchanged.
int FusionaDatosEnCID(const std::vector<uint8_t>& cpt, xmlDocPtr doc, const std::vector<uint8_t>* mapa,
                      const std::string& path_mapa) {
  LectorCPT l(cpt);
  const uint8_t* p = nullptr;

  uint32_t n = 0;
  if (!l.Lee32(n) || n == 0 || !l.Toma(n, p)) return kSclCorto;
  // The counted name may be padded with zeros: it ends at the first one, or at n when there is
  // none.
  const std::string nomperfil(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
  ImprimeEInforma("FILE LOG: N:[%s]\n", nomperfil.c_str());

  bool sin_memoria = false;
  const std::optional<std::string> tipo = LeeTipoIED(doc, &sin_memoria);
  if (sin_memoria) {
    SCLMERGE_FALLO("getAttribute", "type");
    return kSclCorto;
  }
  // The profile name is compared in its document form, so a Latin-1 name in the CPT can match the
  // UTF-8 text libxml2 holds. A missing type counts as a different one.
  if (!tipo || *tipo != TextoXML(nomperfil)) {
    RegistraInfo("Perfil del .cpt no coincide con IED.type. IED.type:[%s]\t Perfil configuracin: [%s]\n",
                 Recorta(tipo.value_or(""), 21).c_str(), nomperfil.c_str());
    return kSclOtroTipo;
  }

  uint32_t k = 0;
  if (!l.Lee32(k)) return kSclCorto;
  ImprimeEInforma("Num ChkSum:%d\n", static_cast<int>(k));
  // Dividing what is left avoids multiplying an unchecked count: with 10 bytes left, 10 / 4 = 2,
  // so a count of 3 is refused.
  if (k == 0 || k > l.Quedan() / 4 || !l.Toma(4 * static_cast<std::size_t>(k), p)) return kSclCorto;
  std::vector<uint32_t> checksums;
  for (uint32_t i = 0; i < k; ++i) {
    checksums.push_back(Le32(p + 4 * i));
    ImprimeEInforma("ChkSum[%d]=%04X\n", static_cast<int>(i), checksums.back());
  }

  uint8_t tipo_cfg = 0;
  uint32_t l1 = 0;
  if (!l.Lee8(tipo_cfg) || !l.Lee32(l1)) return kSclCorto;
  ImprimeEInforma("TIPO:[%c] long:[%d]\n", static_cast<char>(tipo_cfg), static_cast<int>(l1));
  const uint8_t* cfg = nullptr;
  if (l1 < kCabeceraCFG || !l.Toma(l1, cfg)) return kSclCorto;
  const uint32_t s1 = Le32(cfg);
  ImprimeEInforma("CFG:->LRC:%04X Tmno=%d bytes\n", Le16(cfg + 4), static_cast<int>(s1));
  // The test above made l1 at least kCabeceraCFG, so the subtraction cannot wrap. The block may be
  // longer than its data; what follows the s1 bytes is ignored.
  if (s1 > l1 - kCabeceraCFG) return kSclCorto;

  uint8_t tipo_prf = 0;
  uint32_t l2 = 0;
  if (!l.Lee8(tipo_prf) || !l.Lee32(l2)) return kSclCorto;
  ImprimeEInforma("TIPO:[%c] long:[%d]\n", static_cast<char>(tipo_prf), static_cast<int>(l2));
  const uint8_t* prf = nullptr;
  if (l2 < kCabeceraPRF || !l.Toma(l2, prf)) return kSclCorto;
  const uint32_t tam_p = Le32(prf);
  const std::string ident(reinterpret_cast<const char*>(prf + 4), strnlen(reinterpret_cast<const char*>(prf + 4), kIdentificador));
  const uint16_t version = Le16(prf + 26);
  const uint16_t lrc_prf = Le16(prf + 28);
  ImprimeEInforma("PRF:->ID[%s] Ver:%04X LRC:%04X TmnoPrf:%d Bytes\n", ident.c_str(), version, lrc_prf,
                  static_cast<int>(tam_p - 4));
  // tam_p counts its own four bytes. The lower bound keeps the subtraction of 4 below from
  // wrapping, and the upper one keeps the data inside the block taken.
  if (tam_p > l2 || tam_p < kCabeceraPRF) return kSclCorto;

  const uint8_t* datos_cfg = cfg + kCabeceraCFG;
  // The data starts right after the size field and so includes the identifier, version and
  // checksum: a tam_p of 130 gives 126 bytes.
  const uint8_t* datos_prf = prf + 4;
  const uint32_t tam_prf = tam_p - 4;
  uint8_t tamanos[8];
  for (int i = 0; i < 4; ++i) {
    tamanos[i] = static_cast<uint8_t>(s1 >> (8 * i));
    tamanos[4 + i] = static_cast<uint8_t>(tam_prf >> (8 * i));
  }
  // The checksum covers the two sizes first, each with its low byte first, then the CFG data and
  // then the PRF data.
  uint16_t lrc = CalculaLRC(0, sizeof tamanos, tamanos, false);
  lrc = CalculaLRC(lrc, s1, datos_cfg, true);
  // Kept apart because the map's checksum continues from this point and not from the one after the
  // PRF data.
  const uint16_t lrc_tras_cfg = lrc;
  lrc = CalculaLRC(lrc, tam_prf, datos_prf, true);
  // The 8 are the two size fields: 100 bytes of CFG and 126 of PRF give 234.
  const uint32_t total = s1 + tam_prf + 8;
  ImprimeEInforma("struct HeadFileCfgPerfilDef = %d\n", 14);
  ImprimeEInforma("Total Size = %d CFGsize = %d PRFSize = %d LRC:%04X\n", static_cast<int>(total), static_cast<int>(s1),
                  static_cast<int>(tam_prf), lrc);

  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) {
    SCLMERGE_FALLO("GetNameSpace", "documentElement");
    return kSclCorto;
  }
  Destino d;
  d.doc = doc;
  d.ns_raiz = raiz->ns;
  ImprimeEInforma("NameSpace:ROOT:[%s]\n", d.ns_raiz != nullptr ? reinterpret_cast<const char*>(d.ns_raiz->href) : "");
  // The attributes are in our namespace whatever the CID declares: a root
  // that binds "vantor" to another one keeps it, and each element then
  // declares ours for itself.
  bool prefijo_ajeno = false;
  for (xmlNsPtr ns = raiz->nsDef; ns != nullptr; ns = ns->next) {
    if (ns->prefix == nullptr || !xmlStrEqual(ns->prefix, BAD_CAST "vantor")) continue;
    if (xmlStrEqual(ns->href, BAD_CAST kNamespaceVantor)) {
      d.ns_vantor = ns;
    } else {
      prefijo_ajeno = true;
    }
  }
  if (d.ns_vantor == nullptr && !prefijo_ajeno) {
    // Reached only when the root does not bind the prefix, as libxml2 refuses to declare one twice
    // on the same element. This is the first change made to the document.
    d.ns_vantor = xmlNewNs(raiz, BAD_CAST kNamespaceVantor, BAD_CAST "vantor");
    if (d.ns_vantor == nullptr) {
      SCLMERGE_FALLO("Get Attributes Map", "xmlns:vantor");
      return kSclCorto;
    }
  }

  d.server = PrimerNodo(doc, {"SCL", "IED", "AccessPoint", "Server"});
  if (d.server == nullptr) {
    InformaErrorCarga("Calling selectSingleNode ", "");
    return kSclSinCID;
  }
  RegistraTraza("Result from selectSingleNode:\n");
  xmlNodePtr ap = PrimerNodo(doc, {"SCL", "IED", "AccessPoint"});
  if (ap == nullptr) {
    InformaErrorCarga("Calling selectSingleNode ", "");
    return kSclSinCID;
  }
  RegistraTraza("Result from selectSingleNode:\n");
  // Inserting before a Server of another access point would put the
  // elements there; an access point of another IED than the one whose type
  // was compared would take a configuration made for another device.
  if (d.server->parent != ap || ap->parent != PrimerNodo(doc, {"SCL", "IED"})) {
    SCLMERGE_FALLO("Server fuera del AccessPoint", "insertBefore");
    return kSclSinCID;
  }

  // Has to come before the new elements are inserted, since they carry the same marks and would be
  // removed with the old ones.
  EliminaPrivadosPrevios(ap);

  std::string lista;
  try {
    for (std::size_t i = 0; i < checksums.size(); ++i) lista += (i > 0 ? ", " : "") + Formato("%04X", checksums[i]);
  } catch (const std::bad_alloc&) {
    return kSclCorto;
  }
  xmlNodePtr logica = NuevoPrivado(d, "Logica");
  // This element enters the tree before its attributes are set, so the failure below returns
  // without freeing it: the document owns it by then.
  if (logica == nullptr || !Inserta(d, logica)) return kSclCorto;
  // The size written here is tam_p, with its own four bytes, while the CPT element below gives
  // PRFsize without them.
  if (!Atributo(d, logica, "name", TextoXML(ident)) || !Atributo(d, logica, "version", Formato("%04X", version)) ||
      !Atributo(d, logica, "lrc", Formato("%04X", lrc_prf)) || !Atributo(d, logica, "size", Decimal(tam_p)) ||
      !Atributo(d, logica, "Perfil", TextoXML(nomperfil)) || !Atributo(d, logica, "NumChkSum", Decimal(k)) ||
      !Atributo(d, logica, "ChkSum", lista)) {
    return kSclCorto;
  }
  AniadeSangria(doc, kSangriaNiveles, logica);

  xmlNodePtr cab = NuevoPrivado(d, "CPT");
  if (cab == nullptr) return kSclCorto;
  if (!Atributo(d, cab, "size", Decimal(total)) || !Atributo(d, cab, "lrc", Formato("%04X", lrc)) ||
      !Atributo(d, cab, "CFGsize", Decimal(s1)) || !Atributo(d, cab, "PRFsize", Decimal(tam_prf))) {
    // Not inserted yet, so it is still ours to free.
    xmlFreeNode(cab);
    return kSclCorto;
  }
  if (!Inserta(d, cab)) return kSclCorto;
  AniadeSangria(doc, kSangriaNiveles, cab);
  // The chunks land between the CPT element and the Server, CFG before PRF, because each insertion
  // goes right before the Server.
  if (!AniadeBloquesDatos(d, "CFG", datos_cfg, s1) || !AniadeBloquesDatos(d, "PRF", datos_prf, tam_prf)) return kSclCorto;
  AniadeSangria(doc, kSangriaNiveles, cab);

  // By now the Logica, CPT, CFG and PRF elements are in the document and stay there, although the
  // result is kSclCorto. An empty map ends the same way.
  if (mapa == nullptr) {
    RegistraError("Fichero [%s] de Mapa de variables no existe\n", path_mapa.c_str());
    return kSclCorto;
  }
  if (mapa->empty()) return kSclCorto;
  // Continues over the map from the value after the CFG data, so it covers both sizes, the CFG and
  // the map, but not the PRF bytes.
  const uint16_t lrc_mapa = CalculaLRC(lrc_tras_cfg, mapa->size(), mapa->data(), true);
  RegistraInfo("VarMap:%04X Tmno=%d bytes\n", lrc_mapa, static_cast<int>(mapa->size()));
  xmlNodePtr varmap = NuevoPrivado(d, "VarMap");
  if (varmap == nullptr) return kSclCorto;
  if (!Atributo(d, varmap, "size", Decimal(static_cast<int64_t>(mapa->size()))) ||
      !Atributo(d, varmap, "lrc", Formato("%04X", lrc_mapa))) {
    xmlFreeNode(varmap);
    return kSclCorto;
  }
  if (!Inserta(d, varmap)) return kSclCorto;
  AniadeSangria(doc, kSangriaNiveles, varmap);
  if (!AniadeBloquesDatos(d, "MAP", mapa->data(), mapa->size())) return kSclCorto;
  return kSclFusionado;
}
