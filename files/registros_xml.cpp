// The fault and historical record sections of a settings document: one
// element per record, written in full for people to read, of which only the
// numbers, the type texts and the dates are read back.

#include <libxml/tree.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "files/indice_xml.h"
#include "files/mezcla_registros.h"
#include "files/motor_xml.h"
#include "files/nodos_valor_xml.h"
#include "files/secciones_registros_xml.h"
#include "files/seleccion_registros.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"

namespace {

// The same numbers that ColocaRegistro maps to the "faults" and "historicals" sections, so the two
// places must stay in step.
constexpr int32_t kModoFaltas = 1;
constexpr int32_t kModoHistoricos = 3;

// Skips the text nodes that indentation leaves between elements; taking the first child directly
// could return white space. Null when there is no element child.
xmlNodePtr PrimerHijoElemento(xmlNodePtr n) {
  for (xmlNodePtr h = n->children; h != nullptr; h = h->next)
    if (h->type == XML_ELEMENT_NODE) return h;
  return nullptr;
}

// Numbers as the program always read them: white space, a sign and the
// leading digits, kept in 32 bits; no digits read 0.
int32_t Entero(const std::string& t) {
  // The cast through uint32_t keeps the low 32 bits instead of clamping: "4294967295" becomes -1
  // and "3000000000" becomes -1294967296.
  return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(t.c_str(), nullptr, 10)));
}

// Values beyond the float range become infinities before the cast, because converting such a
// double to float is undefined: "1e39" gives HUGE_VALF. NaN is handled first since it fails both
// comparisons.
float Flotante(const std::string& t) {
  const double d = std::strtod(t.c_str(), nullptr);
  if (std::isnan(d)) return static_cast<float>(d);
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

// Cut to the field, at a character boundary so the text stays UTF-8.
void CopiaTexto(char (&destino)[32], const std::string& t) {
  // One byte is kept back for the terminator, so at most 31 bytes of text fit.
  std::size_t n = std::min(t.size(), sizeof destino - 1);
  // t[n] is the first byte left out. While it is a UTF-8 continuation byte the cut would split a
  // character, so n moves back to the lead byte. With a two-byte character at bytes 30 and 31, n
  // goes from 31 to 30 and the whole character is dropped.
  if (n < t.size())
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  std::memcpy(destino, t.data(), n);
  destino[n] = '\0';
}

// A record's text, even one its field does not terminate.
std::string TextoCampo(const char (&campo)[32]) {
  // strnlen stops at the field's end when there is no terminator. A field full with 32 bytes then
  // passes through CopiaTexto, so what is written is already cut as the reader would cut it.
  std::string t(campo, strnlen(campo, sizeof campo));
  char cortado[32];
  CopiaTexto(cortado, t);
  return cortado;
}

// For these types the record's 32-bit integer holds the bits of a float, not a number.
bool EsFlotante(int32_t tipo) { return tipo == MFLOAT || tipo == MFLOAT_DIST; }

// The first node below (and including) raiz, in document order, for which
// para answers true; walked without recursion, however deep the document.
template <class Para>
xmlNodePtr RecorreDocumento(xmlNodePtr raiz, Para para) {
  // Goes down to the children first, then to the next sibling, and climbs through the parents when
  // a level ends. The parent links take the place of a stack, so para must not unlink or free the
  // node it is given. A null raiz gives null.
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (para(n)) return n;
    // Only elements are entered. In libxml2 the children of an entity reference lead to its
    // declaration, whose parent links would not bring the walk back here.
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    // Having climbed back to raiz ends the walk, so the siblings of raiz are not visited.
    n = n == nullptr || n == raiz ? nullptr : n->next;
  }
  return nullptr;
}

}  // namespace

namespace {

// The text without its leading and trailing blanks.
std::string Recorta(const std::string& t) {
  // A text of blanks alone has no first character to keep; the next line returns it empty before
  // substr could be called with npos.
  const std::size_t i = t.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return {};
  return t.substr(i, t.find_last_not_of(" \t\r\n") - i + 1);
}

}  // namespace

// Stricter than Entero, which reads "12a" as 12 and "" as 0: here both are refused. The size of
// the number is not checked, so callers that need a range must test it themselves, as
// FechaLegibleXML does.
bool EnteroLegibleXML(const std::string& texto) {
  const std::string t = Recorta(texto);
  if (t.empty()) return false;
  std::size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  // A sign with no digits after it is not a number.
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// strtod must consume the whole trimmed text, so "1.5 " passes and "1.5x" does not. The infinities
// and NaN that "%G" writes as words pass too.
bool RealLegibleXML(const std::string& texto) {
  const std::string t = Recorta(texto);
  if (t.empty()) return false;
  char* fin = nullptr;
  std::strtod(t.c_str(), &fin);
  return fin == t.c_str() + t.size();
}

// All seven parts must be there, each a whole number in its range, and the element must carry at
// least one attribute. If a part is repeated, each copy has to pass.
bool FechaLegibleXML(const xmlNode* tiempo) {
  if (tiempo == nullptr || !EsElementoXML(tiempo, "time") || tiempo->properties == nullptr) return false;
  // The limits are the largest values of 16 and 8 unsigned bits, not those of the calendar: month
  // 13 passes and month 256 does not.
  const struct {
    const char* nombre;
    long maximo;
  } campos[] = {{"year", 65535}, {"month", 255}, {"day", 255},      {"hour", 255},
                {"minute", 255}, {"second", 255}, {"msecond", 65535}};
  for (const auto& c : campos) {
    bool hallado = false;
    for (const xmlNode* h = tiempo->children; h != nullptr; h = h->next) {
      if (!EsElementoXML(h, c.nombre)) continue;
      const std::string t = TextoNodoXML(h);
      if (!EnteroLegibleXML(t)) return false;
      // strtol clamps on overflow, so a number with too many digits still ends above the limit and
      // is refused on the next line.
      const long v = std::strtol(t.c_str(), nullptr, 10);
      if (v < 0 || v > c.maximo) return false;
      hallado = true;
    }
    if (!hallado) return false;
  }
  return true;
}

// Gathers from every element of that name at any depth, whereas SeccionRegistros wants the first
// one directly under "docvantor". The pointers still belong to the document and last only as long
// as it and those nodes do.
std::vector<xmlNodePtr> HijosDeSeccionesXML(xmlDocPtr doc, const char* seccion) {
  std::vector<xmlNodePtr> hijos;
  RecorreDocumento(xmlDocGetRootElement(doc), [&](xmlNodePtr n) {
    if (EsElementoXML(n, seccion))
      for (xmlNodePtr h = n->children; h != nullptr; h = h->next)
        if (h->type == XML_ELEMENT_NODE) hijos.push_back(h);
    // Answering false each time keeps the walk going to the end of the document, so its own result
    // is of no use here.
    return false;
  });
  return hijos;
}

// Null both when no document is open and when the section is missing. The parent check keeps an
// element of the same name elsewhere in the tree from being taken for the section.
xmlNodePtr CMeltrixXML::SeccionRegistros(const char* nombre) const {
  if (p_documento == nullptr) return nullptr;
  return RecorreDocumento(xmlDocGetRootElement(p_documento), [nombre](xmlNodePtr n) {
    return EsElementoXML(n, nombre) && n->parent != nullptr && EsElementoXML(n->parent, "docvantor");
  });
}

// Takes charge of the element: it ends up either in the tree or freed, so the caller must not
// touch or free it after a false. modofuncionamiento chooses the section and has to be set
// beforehand.
bool CMeltrixXML::ColocaRegistro(xmlNodePtr elemento) {
  if (elemento == nullptr) return false;
  const char* nombre = modofuncionamiento == 1   ? "faults"
                       : modofuncionamiento == 2 ? "events"
                       : modofuncionamiento == 3 ? "historicals"
                       : modofuncionamiento == 4 ? "tabbeddatas"
                                                 : nullptr;
  xmlNodePtr seccion = nombre != nullptr ? SeccionRegistros(nombre) : nullptr;
  if (seccion == nullptr) {
    ASERCION_TEXTO(false, "encontrado == true");
    FijaEstadoXML(XML_SIN_SECCION, modofuncionamiento, "");
    // The element is not linked to the tree yet, so freeing the document would not free it.
    xmlFreeNode(elemento);
    return false;
  }
  xmlAddChild(seccion, elemento);
  return true;
}

// ---- faults -------------------------------------------------------------------------

namespace {

// The value is narrowed to 8 bits before it is written, 257 becoming "1", just as LeeSenial and
// LeeTipo narrow it when reading. The tag names have to match the ones those two look for.
void GrupoSenial(CMeltrixXML* doc, xmlNodePtr padre, const std::string& texto, int32_t num, int32_t valor) {
  AnadeHijoTextoXML(doc, padre, "texto", texto);
  AnadeHijoTextoXML(doc, padre, "num_senial_univ", std::to_string(num));
  AnadeHijoTextoXML(doc, padre, "valor_senial", std::to_string(static_cast<uint8_t>(valor)));
}

// -1 stands for no signal and is shown as asterisks, without a lookup. GrupoSenial still writes
// the number -1, which is what the reader goes by.
std::string NombreSenial(const LOGICAL_DEVICE* p_LD, int32_t num) {
  return num == -1 ? "******" : DameTextoSenialUniv(p_LD, num, true);
}

std::string NombreMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num) {
  std::string t;
  return DameTextoMagnitudUniv(p_LD, &t, num, true) ? t : "*****";
}

std::string Unidades(const LOGICAL_DEVICE* p_LD, int32_t num) { return DameTextoUnidadMagnitud(p_LD, num, 0, 1.0f); }

// For people only: LeeFalta skips the texts made here and takes the value from ValorBruto's. The
// cast to uint32_t leaves the 32 bits as they are.
std::string ValorLegible(const LOGICAL_DEVICE* p_LD, int32_t num, int32_t valor) {
  return FormateaValorMagnitudFalta(p_LD, num, static_cast<uint32_t>(valor), true, nullptr);
}

// This text is read back through ValorMagnitud, so its format has to remain one that Entero or
// Flotante can parse, according to the magnitude's type.
std::string ValorBruto(const LOGICAL_DEVICE* p_LD, int32_t num, int32_t valor) {
  return FormateaValorMagnitudUniv(p_LD, num, static_cast<uint32_t>(valor));
}

// A field whose tag is missing keeps what it held, so a caller that needs a known value sets it
// first. The signal's text is not read, as NombreSenial makes it anew from the number.
void LeeSenial(xmlNodePtr grupo, SENIAL_FALTA* s) {
  for (xmlNodePtr h = grupo->children; h != nullptr; h = h->next) {
    if (EsElementoXML(h, "num_senial_univ")) s->num_senial_univ = Entero(TextoNodoXML(h));
    else if (EsElementoXML(h, "valor_senial")) s->valor_senial = static_cast<uint8_t>(Entero(TextoNodoXML(h)));
  }
}

// Unlike LeeSenial, this also reads the text, because the record stores its own copy of it and
// EscribeFalta writes that copy instead of looking up a name.
void LeeTipo(xmlNodePtr grupo, char (&texto)[32], int32_t* num, uint8_t* valor) {
  for (xmlNodePtr h = grupo->children; h != nullptr; h = h->next) {
    if (EsElementoXML(h, "texto")) CopiaTexto(texto, TextoNodoXML(h));
    else if (EsElementoXML(h, "num_senial_univ")) *num = Entero(TextoNodoXML(h));
    else if (EsElementoXML(h, "valor_senial")) *valor = static_cast<uint8_t>(Entero(TextoNodoXML(h)));
  }
}

// The type a raw value was written with: a number the device does not know
// is written as an integer, so it is read as one. Taking it as a float
// would change the value each time a merge reads and rewrites the record.
int32_t TipoValorEscrito(const LOGICAL_DEVICE* p_LD, int32_t num) {
  return BuscaMagnitudPorNumUniv(p_LD, num) != nullptr ? DameTipoMagnitud(num, p_LD) : MENTERO;
}

// A raw value as its magnitude keeps it: a float's bits or an integer. The
// type comes from the number read so far (float until one is read).
int32_t ValorMagnitud(const std::string& t, int32_t tipo) {
  if (!EsFlotante(tipo)) return Entero(t);
  // The same text gives different records by type: "1" as a float is kept as 0x3F800000, which is
  // 1065353216, and as an integer it is kept as 1. memcpy moves the bits without converting them.
  const float f = Flotante(t);
  int32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

// A fault element a merge can rewrite: each of its three dates there, and
// read whole.
bool FaltaLegible(const xmlNode* falta) {
  for (const char* nombre : {"start_time", "trigger_time", "end_time"}) {
    int vistas = 0;
    for (const xmlNode* n = falta->children; n != nullptr; n = n->next) {
      if (!EsElementoXML(n, nombre)) continue;
      ++vistas;
      // The cast only meets the parameter type of PrimerHijoElemento; nothing is changed. A
      // wrapper with no element inside gives null, which FechaLegibleXML refuses.
      if (!FechaLegibleXML(PrimerHijoElemento(const_cast<xmlNodePtr>(n)))) return false;
    }
    // A repeated date is refused like a missing one: LeeFalta would keep just the last, and a
    // rewrite would lose the others.
    if (vistas != 1) return false;
  }
  return true;
}

// A historical element a merge can rewrite: one date, read whole, and no
// more groups than the record holds, each with at most four places, its
// identifiers and values numbers.
bool HistoricoLegible(const xmlNode* historico) {
  int fechas = 0;
  int grupos = 0;
  for (const xmlNode* n = historico->children; n != nullptr; n = n->next) {
    if (EsElementoXML(n, "time")) {
      if (!FechaLegibleXML(n)) return false;
      ++fechas;
    } else if (EsElementoXML(n, "hmagnitudesgrp")) {
      // LeeHistorico skips groups past this limit, so rewriting a record that has more would drop
      // them.
      if (++grupos > MAX_MEDS_HISTORICO) return false;
      int lugares = 0;
      for (const xmlNode* h = n->children; h != nullptr; h = h->next) {
        if (EsElementoXML(h, "magnitudeid")) {
          // Fewer than four identifiers are accepted, since EscribeHistorico writes none for
          // 65535.
          if (++lugares > 4 || !EnteroLegibleXML(TextoNodoXML(h))) return false;
        } else if (EsElementoXML(h, "minvalue") || EsElementoXML(h, "maxvalue")) {
          for (const xmlNode* v = h->children; v != nullptr; v = v->next)
            if (v->type == XML_ELEMENT_NODE && !RealLegibleXML(TextoNodoXML(v))) return false;
        }
      }
    }
  }
  return fechas == 1;
}

}  // namespace

// Writes the labels, the dates, the two types, the signals and the magnitudes, in that order.
// LeeFalta ignores the translated labels, so the language a document was written in does not
// affect reading it back.
bool CMeltrixXML::EscribeFalta(const FALTA_REG& r, xmlNodePtr falta) {
  const std::pair<const char*, std::string> etiquetas[] = {
      {"txtstarttime", Traduce("Inicio Falta")},
      {"txttriggertime", Traduce("Orden Disparo")},
      {"txtendtime", Traduce("Fin Falta")},
      {"txttypefault", Traduce("Tipo de falta")},
      {"txttypetrigger", Traduce("Tipo de disparo")},
      {"txtunitspickuptrip", Traduce("Unidades Arranque-Disparo")},
      {"txtunitspickup", Traduce("Unidades Arranque")},
      {"txtstatuspickup", Traduce("Estado Arranque")},
      {"txtunitstrip", Traduce("Unidades Disparo")},
      {"txtstatustrip", Traduce("Estado Disparo")},
      {"txtgeneralunits", Traduce("Unidades Generales")},
      {"txtunits", Traduce("Unidades")},
      {"txtstatus", Traduce("Estado")},
      {"txtmagsprefaultfault", Traduce("Magnitudes Prefalta-Falta")},
      {"txtmags", Traduce("Magnitudes")},
      {"txtprefaultvalue", Traduce("Valor Prefalta")},
      {"txtfaultvalue", Traduce("Valor Falta")},
      {"txtgeneralmags", Traduce("Magnitudes Generales")},
      {"txtvalue", Traduce("Valor")},
  };
  for (const auto& [nombre, texto] : etiquetas) AnadeHijoTextoXML(this, falta, nombre, texto);

  const std::pair<const char*, const FECHA_HORA_REG*> fechas[] = {
      {"start_time", &r.fecha_inicio}, {"trigger_time", &r.fecha_disparo}, {"end_time", &r.fecha_fin}};
  for (const auto& [nombre, fecha] : fechas) {
    xmlNodePtr e = NuevoElementoXML(this, nombre);
    xmlNodePtr tiempo = nullptr;
    EscribeFechaXML(*fecha, &tiempo);
    // Without a date node the wrapper is still added, but empty; LeeFalta answers that with
    // XML_TABLA_AUSENTE and FaltaLegible refuses the fault.
    if (tiempo != nullptr) xmlAddChild(e, tiempo);
    xmlAddChild(falta, e);
  }

  // The writer keeps to the record's arrays whatever its counts say.
  auto acota = [](int32_t n, int32_t max) { return n < 0 ? 0 : n > max ? max : n; };
  xmlNodePtr e = NuevoElementoXML(this, "tipo_falta");
  GrupoSenial(this, e, TextoCampo(r.texto_tipo_falta), r.mag_tipo_falta, r.valor_tipo_falta);
  xmlAddChild(falta, e);
  e = NuevoElementoXML(this, "tipo_disparo");
  GrupoSenial(this, e, TextoCampo(r.texto_tipo_disparo), r.mag_tipo_disparo, r.valor_tipo_disparo);
  xmlAddChild(falta, e);

  // A count of -1 writes nothing, and one above MAX_S_A_D writes just the MAX_S_A_D pairs the
  // array holds.
  for (int32_t i = 0; i < acota(r.num_s_a_d, MAX_S_A_D); ++i) {
    xmlNodePtr par = NuevoElementoXML(this, "senial_AD");
    // The position is the index in ss_a_d: 0 for senial_arranque and 1 for senial_disparo.
    // LeeFalta puts them back by tag, so this order must not be swapped on one side alone.
    const char* nombres[] = {"senial_arranque", "senial_disparo"};
    for (int k = 0; k < 2; ++k) {
      const SENIAL_FALTA& s = r.s_a_d[i].ss_a_d[k];
      xmlNodePtr g = NuevoElementoXML(this, nombres[k]);
      GrupoSenial(this, g, NombreSenial(p_LD, s.num_senial_univ), s.num_senial_univ, s.valor_senial);
      xmlAddChild(par, g);
    }
    xmlAddChild(falta, par);
  }
  for (int32_t i = 0; i < acota(r.num_s_gen, MAX_S_GEN); ++i) {
    const SENIAL_FALTA& s = r.s_gen[i];
    xmlNodePtr g = NuevoElementoXML(this, "senial_GEN");
    GrupoSenial(this, g, NombreSenial(p_LD, s.num_senial_univ), s.num_senial_univ, s.valor_senial);
    xmlAddChild(falta, g);
  }
  for (int32_t i = 0; i < acota(r.num_m_a_d, MAX_MAG_A_D); ++i) {
    const MAG_A_D& m = r.m_a_d[i];
    xmlNodePtr g = NuevoElementoXML(this, "magnitud_PFF");
    AnadeHijoTextoXML(this, g, "texto", NombreMagnitud(p_LD, m.num_mag_univ));
    AnadeHijoTextoXML(this, g, "unidades", Unidades(p_LD, m.num_mag_univ));
    // Has to come before valor_PF and valor_F: LeeFalta walks the children in order and learns
    // from this number whether those values are floats or integers.
    AnadeHijoTextoXML(this, g, "num_mag_univ", std::to_string(m.num_mag_univ));
    AnadeHijoTextoXML(this, g, "texto_valor_PF", ValorLegible(p_LD, m.num_mag_univ, m.valor_prefalta));
    AnadeHijoTextoXML(this, g, "texto_valor_F", ValorLegible(p_LD, m.num_mag_univ, m.valor_falta));
    AnadeHijoTextoXML(this, g, "valor_PF", ValorBruto(p_LD, m.num_mag_univ, m.valor_prefalta));
    AnadeHijoTextoXML(this, g, "valor_F", ValorBruto(p_LD, m.num_mag_univ, m.valor_falta));
    xmlAddChild(falta, g);
  }
  for (int32_t i = 0; i < acota(r.num_m_gen, MAX_MAG_GEN); ++i) {
    const MAG_GEN& m = r.m_gen[i];
    xmlNodePtr g = NuevoElementoXML(this, "magnitud_GEN");
    AnadeHijoTextoXML(this, g, "texto", NombreMagnitud(p_LD, m.num_mag_univ));
    AnadeHijoTextoXML(this, g, "texto_valor_GEN", ValorLegible(p_LD, m.num_mag_univ, m.valor));
    AnadeHijoTextoXML(this, g, "unidades", Unidades(p_LD, m.num_mag_univ));
    // As in magnitud_PFF, the number goes ahead of valor_GEN, because the reader needs the type
    // before the value.
    AnadeHijoTextoXML(this, g, "num_mag_univ", std::to_string(m.num_mag_univ));
    AnadeHijoTextoXML(this, g, "valor_GEN", ValorBruto(p_LD, m.num_mag_univ, m.valor));
    xmlAddChild(falta, g);
  }
  return true;
}

// A date that fails makes the result false, but the rest of the fault is still read. ImportaFaltas
// ignores that result, so the reason for a missing date is left in the XML state.
bool CMeltrixXML::LeeFalta(FALTA_REG* r, xmlNodePtr falta) {
  if (falta == nullptr || falta->children == nullptr) return false;
  // The counts double as the next free index of each array, so they must start at zero. Other
  // fields are not reset here and keep their value when their element is absent.
  r->num_s_a_d = r->num_s_gen = r->num_m_a_d = r->num_m_gen = 0;
  // An imported record counts as saved.
  r->marcado = r->guardado = 1;
  bool bien = true;
  for (xmlNodePtr n = falta->children; n != nullptr; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    FECHA_HORA_REG* fecha = EsElementoXML(n, "start_time")     ? &r->fecha_inicio
                            : EsElementoXML(n, "trigger_time") ? &r->fecha_disparo
                            : EsElementoXML(n, "end_time")     ? &r->fecha_fin
                                                               : nullptr;
    if (fecha != nullptr) {
      xmlNodePtr tiempo = PrimerHijoElemento(n);
      if (tiempo == nullptr) {
        // The state's text joins the element's name and its content, for example "end_time__" when
        // the element is empty.
        const std::string texto = std::string(reinterpret_cast<const char*>(n->name)) + "__" + TextoNodoXML(n);
        FijaEstadoXML(XML_TABLA_AUSENTE, 0, texto.c_str());
        bien = false;
      } else if (!LeeFechaNodo(fecha, tiempo)) {
        bien = false;
      }
    } else if (EsElementoXML(n, "tipo_falta")) {
      LeeTipo(n, r->texto_tipo_falta, &r->mag_tipo_falta, &r->valor_tipo_falta);
    } else if (EsElementoXML(n, "tipo_disparo")) {
      LeeTipo(n, r->texto_tipo_disparo, &r->mag_tipo_disparo, &r->valor_tipo_disparo);
    } else if (EsElementoXML(n, "senial_AD")) {
      // Pairs beyond the array are skipped, not treated as an error. The test has to come before
      // the slot is taken.
      if (r->num_s_a_d >= MAX_S_A_D) continue;
      PAR_S_A_D& par = r->s_a_d[r->num_s_a_d];
      // If one half of the pair is missing from the document, it stays at -1, which NombreSenial
      // shows as no signal.
      par.ss_a_d[0].num_senial_univ = par.ss_a_d[1].num_senial_univ = -1;
      for (xmlNodePtr h = n->children; h != nullptr; h = h->next) {
        if (EsElementoXML(h, "senial_arranque")) LeeSenial(h, &par.ss_a_d[0]);
        else if (EsElementoXML(h, "senial_disparo")) LeeSenial(h, &par.ss_a_d[1]);
      }
      ASERCION_TEXTO(par.ss_a_d[0].num_senial_univ != -1 || par.ss_a_d[1].num_senial_univ != -1,
                     "p_falta->s_a_d[p_falta->num_s_a_d].ss_a_d[0].num_senial_univ != -1 || "
                     "p_falta->s_a_d[p_falta->num_s_a_d].ss_a_d[1].num_senial_univ != -1");
      ++r->num_s_a_d;
    } else if (EsElementoXML(n, "senial_GEN")) {
      if (r->num_s_gen >= MAX_S_GEN) continue;
      LeeSenial(n, &r->s_gen[r->num_s_gen++]);
    } else if (EsElementoXML(n, "magnitud_PFF")) {
      if (r->num_m_a_d >= MAX_MAG_A_D) continue;
      MAG_A_D& m = r->m_a_d[r->num_m_a_d++];
      // Starts as a float and changes once num_mag_univ is met; a value placed before the number
      // is therefore read as a float.
      int32_t tipo = MFLOAT;
      for (xmlNodePtr h = n->children; h != nullptr; h = h->next) {
        if (EsElementoXML(h, "num_mag_univ")) {
          m.num_mag_univ = Entero(TextoNodoXML(h));
          tipo = TipoValorEscrito(p_LD, m.num_mag_univ);
        } else if (EsElementoXML(h, "valor_PF")) {
          m.valor_prefalta = ValorMagnitud(TextoNodoXML(h), tipo);
        } else if (EsElementoXML(h, "valor_F")) {
          m.valor_falta = ValorMagnitud(TextoNodoXML(h), tipo);
        }
      }
    } else if (EsElementoXML(n, "magnitud_GEN")) {
      if (r->num_m_gen >= MAX_MAG_GEN) continue;
      MAG_GEN& m = r->m_gen[r->num_m_gen++];
      int32_t tipo = MFLOAT;
      for (xmlNodePtr h = n->children; h != nullptr; h = h->next) {
        if (EsElementoXML(h, "num_mag_univ")) {
          m.num_mag_univ = Entero(TextoNodoXML(h));
          tipo = TipoValorEscrito(p_LD, m.num_mag_univ);
        } else if (EsElementoXML(h, "valor_GEN")) {
          m.valor = ValorMagnitud(TextoNodoXML(h), tipo);
        }
      }
    }
  }
  return bien;
}

// Faults and historicals share one export routine; this call supplies what differs, such as the
// names, the mode, the merge and the writer. The filter that answers true holds no record back,
// and FaltaLegible is the test for faults already in the document.
bool CMeltrixXML::ExportaFaltas(const FALTA_REG* registros, int32_t n) {
  return ExportaSeccionRegistrosXML(
      *this, registros, n, "faults", kModoFaltas, &CMeltrixXML::MezclaFaltas, "namefaults", Traduce("Faltas"), false,
      "fault", [this](const FALTA_REG& r, xmlNodePtr e) { return EscribeFalta(r, e); },
      [](const FALTA_REG&) { return true; }, FaltaLegible);
}

// False only when no document is open. A document without faults gives true and an empty list, so
// callers must look at the list to tell. The previous contents of registros are lost in either
// case.
bool CMeltrixXML::ImportaFaltas(const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros) {
  modofuncionamiento = kModoFaltas;
  registros->clear();
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  std::vector<FALTA_REG> leidas = LeeSeccionRegistrosXML<FALTA_REG>(
      p_documento, "faults", "fault", [this](FALTA_REG* r, xmlNodePtr n) { LeeFalta(r, n); });
  if (leidas.empty()) return true;
  *registros = SeleccionaFaltas(std::move(leidas), peticion);
  return true;
}

// ---- historical records -----------------------------------------------------------

bool CMeltrixXML::EscribeHistorico(const HISTORICO_REG& r, xmlNodePtr historico) {
  // The date goes straight under the record, with no wrapper as faults have, which is why
  // LeeHistorico looks for "time" itself.
  xmlNodePtr tiempo = nullptr;
  EscribeFechaXML(r.fecha, &tiempo);
  if (tiempo != nullptr) xmlAddChild(historico, tiempo);
  const int32_t grupos = r.n_meds < 0 ? 0 : r.n_meds > MAX_MEDS_HISTORICO ? MAX_MEDS_HISTORICO : r.n_meds;
  for (int32_t g = 0; g < grupos; ++g) {
    const MED_HISTORICO& m = r.meds[g];
    xmlNodePtr grupo = NuevoElementoXML(this, "hmagnitudesgrp");
    // A free place (-1) has no name; 65535 has no identifier.
    for (int32_t num : m.num_mags) {
      // Only the name is left out for a free place; the loop below still writes its -1. Places 5,
      // -1, 7 give two names but three identifiers, so 7 returns to the third place when read.
      if (num == -1) continue;
      std::string nombre;
      DameTextoMagnitudUniv(p_LD, &nombre, num, true);
      AnadeHijoTextoXML(this, grupo, "name", nombre);
    }
    for (int32_t num : m.num_mags)
      if (num != 0xFFFF) AnadeHijoTextoXML(this, grupo, "magnitudeid", std::to_string(num));
    const std::pair<const char*, float> valores[] = {{"minvalue", m.minimo}, {"maxvalue", m.maximo}};
    for (const auto& [nombre, v] : valores) {
      // The number sits one level down, in a "value" child, and both LeeHistorico and
      // HistoricoLegible look for it there.
      xmlNodePtr e = AnadeHijoTextoXML(this, grupo, nombre, "");
      char texto[64];
      // "%G" keeps six significant digits: 123456.7 is written as 123457 and 1234567 as
      // 1.23457E+06.
      std::snprintf(texto, sizeof texto, "%G", static_cast<double>(v));
      PonAtributoXML(AnadeHijoTextoXML(this, e, "value", texto), "type", "FLOAT");
    }
    xmlAddChild(historico, grupo);
  }
  return true;
}

bool CMeltrixXML::LeeHistorico(HISTORICO_REG* r, xmlNodePtr historico) {
  if (historico == nullptr || historico->children == nullptr) return false;
  *r = HISTORICO_REG{};
  bool bien = true;
  for (xmlNodePtr n = historico->children; n != nullptr; n = n->next) {
    if (EsElementoXML(n, "time")) {
      if (!LeeFechaNodo(&r->fecha, n)) {
        // A date that fails may have been filled in part, so it goes back to the default; the
        // groups are still read.
        r->fecha = FECHA_HORA_REG{};
        bien = false;
      }
    } else if (EsElementoXML(n, "hmagnitudesgrp")) {
      if (r->n_meds >= MAX_MEDS_HISTORICO) continue;
      MED_HISTORICO& m = r->meds[r->n_meds++];
      // Places the document gives no identifier for must read as free, and 0 would pass for a
      // magnitude number.
      for (int32_t& num : m.num_mags) num = -1;
      std::size_t lugar = 0;
      for (xmlNodePtr h = n->children; h != nullptr; h = h->next) {
        if (EsElementoXML(h, "magnitudeid")) {
          // Identifiers fill the places in document order, and any beyond the last place are
          // ignored.
          if (lugar < std::size(m.num_mags)) m.num_mags[lugar++] = Entero(TextoNodoXML(h));
        } else if (EsElementoXML(h, "minvalue") || EsElementoXML(h, "maxvalue")) {
          // sscanf leaves the destination alone when the text is not a number, so the value from
          // the reset above remains. With several element children, the last readable one wins.
          float* destino = EsElementoXML(h, "minvalue") ? &m.minimo : &m.maximo;
          for (xmlNodePtr v = h->children; v != nullptr; v = v->next)
            if (v->type == XML_ELEMENT_NODE) std::sscanf(TextoNodoXML(v).c_str(), "%G", destino);
        }
      }
    }
  }
  return bien;
}

bool CMeltrixXML::ExportaHistoricos(const HISTORICO_REG* registros, int32_t n) {
  return ExportaSeccionRegistrosXML(
      *this, registros, n, "historicals", kModoHistoricos, &CMeltrixXML::MezclaHistoricos, "namehistorylogs",
      Traduce("Históricos de medidas"), false, "historical",
      [this](const HISTORICO_REG& r, xmlNodePtr e) { return EscribeHistorico(r, e); },
      [](const HISTORICO_REG&) { return true; }, HistoricoLegible);
}

// Works like ImportaFaltas up to the selection, but a request between dates can also answer false,
// as the last line decides.
bool CMeltrixXML::ImportaHistoricos(const PETICION_REGISTROS& peticion, std::vector<HISTORICO_REG>* registros) {
  modofuncionamiento = kModoHistoricos;
  registros->clear();
  if (p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  const std::vector<HISTORICO_REG> leidos = LeeSeccionRegistrosXML<HISTORICO_REG>(
      p_documento, "historicals", "historical", [this](HISTORICO_REG* r, xmlNodePtr n) { LeeHistorico(r, n); });
  if (leidos.empty()) return true;
  *registros = SeleccionaHistoricos(leidos, peticion);
  // The low three bits of tipo_peticion hold the kind of request. A request between dates that
  // selects none of the records read is a failure; a section with no records has already returned
  // true above.
  return (peticion.tipo_peticion & 0x7) != PET_ENTRE_FECHAS || !registros->empty();
}

namespace {

// The merges read a section's old records through these.
const bool lectores_registrados = [] {
  // This runs while the program's static objects are initialised, so no call is needed to install
  // the readers; the constant is there to make it run. The lambdas capture nothing and get the
  // document as an argument.
  LectoresRegistrosXML().LeeFaltas = [](CMeltrixXML* doc, std::vector<FALTA_REG>* r) {
    // Goes through the normal import, so it empties the list and sets modofuncionamiento to the
    // faults' mode on the document being merged. The historical reader does the same with its own
    // mode.
    return doc->ImportaFaltas(PETICION_REGISTROS{}, r);
  };
  LectoresRegistrosXML().LeeHistoricos = [](CMeltrixXML* doc, std::vector<HISTORICO_REG>* r) {
    return doc->ImportaHistoricos(PETICION_REGISTROS{}, r);
  };
  LectoresRegistrosXML().LeeSucesos = [](CMeltrixXML* doc, std::vector<SUCESO_REG>* r) {
    return doc->ImportaSucesos(PETICION_REGISTROS{}, r);
  };
  return true;
}();

}  // namespace
