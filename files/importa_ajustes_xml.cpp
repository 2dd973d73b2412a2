// Reading a settings document back into a device's request list: the model
// check of the document, then each element's setting found by "id", the
// value of its table checked against the setting's type and converted into
// communication form. Logic taken from a document of another hardware
// version is imported only when the user says so.
//
// A value that cannot be read leaves its element unanswered and, where the
// document holds it in a form the program never writes, a line in the result
// file: the caller stores only answered elements, so a broken document never
// reaches the device's copies.

#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "files/ajustes_xml.h"
#include "files/indice_xml.h"
#include "files/lectura_fileset.h"
#include "files/motor_xml.h"
#include "files/textos_valor_xml.h"
#include "files/valores_importados.h"
#include "model/logica_com.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/message_bus.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"

namespace {

// Places of a 276-byte output or LED record.
constexpr std::size_t kNumOr = 0;
constexpr std::size_t kSenialesOr = 4;
constexpr std::size_t kNumAnd = 132;
constexpr std::size_t kSenialesAnd = 136;
constexpr std::size_t kOperacion = 264;
constexpr std::size_t kTiempoMemoria = 268;
constexpr std::size_t kIdentificador = 272;
// Bytes of an output and of a LED in the combined block.
constexpr int32_t kBytesSalida = 20;
constexpr int32_t kBytesLed = 12;
// The values that stand for "no signal" and "no magnitude".
constexpr int32_t kSinSenial = 32767;
constexpr int32_t kSinMagnitud = 511;
// The '=' lines of the second question are never longer.
constexpr std::size_t kMaxIguales = 511;
// Elements looked at below one setting element; a document of the program
// holds a few hundred at most (the output records).
constexpr int kMaxNodosAjuste = 1 << 20;

// Slots of the logic-import answers.
constexpr int kRespuestaSalidasLeds = 0;
constexpr int kRespuestaSalidas = 1;
constexpr int kRespuestaEntradas = 2;
constexpr int kRespuestaLeds = 3;

const xmlChar* X(const char* texto) { return reinterpret_cast<const xmlChar*>(texto); }

bool EsDigito(char c) { return c >= '0' && c <= '9'; }


std::string Atributo(xmlAttrPtr a) {
  if (a == nullptr) return {};
  xmlChar* c = xmlNodeListGetString(a->doc, a->children, 1);
  std::string t = c != nullptr ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return t;
}

// The attribute so named (no namespace), or null.
xmlAttrPtr AtributoLlamado(xmlNodePtr n, const char* nombre) {
  for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next)
    if (xmlStrEqual(a->name, X(nombre))) return a;
  return nullptr;
}

bool EsElemento(const xmlNode* n) { return n != nullptr && n->type == XML_ELEMENT_NODE; }

// The element's name and text, as the last-result record tells them.
std::string NombreYTexto(xmlNodePtr n) { return std::string(reinterpret_cast<const char*>(n->name)) + "__" + TextoNodoXML(n); }

// A decimal integer as the C library's atoi reads it (blanks, one sign,
// digits up to the first other character), kept within 32 bits.
int32_t LeeEntero(const std::string& texto) {
  std::size_t i = 0;
  while (i < texto.size() && (texto[i] == ' ' || (texto[i] >= '\t' && texto[i] <= '\r'))) ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';
  int64_t v = 0;
  for (; i < texto.size() && EsDigito(texto[i]); ++i) {
    v = v * 10 + (texto[i] - '0');
    if (v > INT64_C(0x100000000)) v = INT64_C(0x100000000);
  }
  if (negativo) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool SoloHex(const std::string& texto) {
  return std::all_of(texto.begin(), texto.end(), [](char c) {
    return EsDigito(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

void Escribe32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// The first element named "stable" below the setting, at any depth, whose
// "id" is the table.
xmlNodePtr BuscaTabla(xmlNodePtr ajuste, int32_t tabla) {
  const std::string id = std::to_string(tabla);
  int vistos = 0;
  xmlNodePtr n = ajuste->children;
  while (n != nullptr && vistos++ < kMaxNodosAjuste) {
    if (EsElemento(n)) {
      if (xmlStrEqual(n->name, X("stable"))) {
        xmlChar* v = xmlGetProp(n, X("id"));
        const bool igual = v != nullptr && id == reinterpret_cast<const char*>(v);
        xmlFree(v);
        if (igual) return n;
      }
      if (n->children != nullptr) {
        n = n->children;
        continue;
      }
    }
    while (n != nullptr && n->next == nullptr) {
      n = n->parent;
      if (n == ajuste) return nullptr;
    }
    if (n != nullptr) n = n->next;
  }
  return nullptr;
}

// Elements so named anywhere in the document.
int CuentaElementos(xmlDocPtr doc, const char* nombre) {
  int cuenta = 0;
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = raiz; n != nullptr;) {
    if (EsElemento(n) && xmlStrEqual(n->name, X(nombre))) ++cuenta;
    if (EsElemento(n) && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != nullptr && n != raiz && n->next == nullptr) n = n->parent;
    if (n == nullptr || n == raiz) break;
    n = n->next;
  }
  return cuenta;
}

// What one value read needs to tell the result file about it.
class Lectura {
 public:
  Lectura(NODO_AJUSTE* ajuste, int32_t tabla, const char* fichero, bool* rechazado)
      : a_(ajuste), tabla_(tabla), fichero_(fichero), rechazado_(rechazado) {}

  NODO_AJUSTE* ajuste() const { return a_; }
  int32_t tabla() const { return tabla_; }
  const char* fichero() const { return fichero_; }

  // A value the program would never have written: the setting's fileSet
  // identifier and path, the start of the value, the table and why.
  void Rechazo(const std::string& valor, const std::string& motivo) const {
    if (rechazado_ != nullptr) *rechazado_ = true;
    std::string corto = valor.substr(0, 24);
    if (valor.size() > corto.size()) corto += "...";
    const std::string rotulo_valor = Traduce("Valor");
    const std::string rotulo_tabla = Traduce("Tabla");
    const std::string ruta = DamePathAjuste(a_);
    EscribeLineaEnFichero(fichero_, "%s\t%s\t%s:%s\t%s:%d\t%s", BuscaEntradaFileset(a_->acro_aju, a_->p_LD),
                          ruta.c_str(), rotulo_valor.c_str(), corto.c_str(), rotulo_tabla.c_str(),
                          tabla_ < 0 ? 0 : tabla_, motivo.c_str());
  }
  // Checks the value against the setting's limits; a refusal is one line,
  // and the value is not read.
  bool Valida(const std::string& texto) const {
    if (ValidaValorImportado(a_, 1, tabla_, texto.c_str(), fichero_)) return true;
    if (rechazado_ != nullptr) *rechazado_ = true;
    return false;
  }

 private:
  NODO_AJUSTE* a_;
  int32_t tabla_;
  const char* fichero_;
  bool* rechazado_;
};

// The user-reference check of an integer: a user signal or magnitude that
// no longer carries the name stored with it becomes "none", with a line.
int32_t CompruebaReferenciaUsuario(const Lectura& l, int32_t n, const std::string& texto_valor,
                                   const std::string& mostrado) {
  const LOGICAL_DEVICE* ld = l.ajuste()->p_LD;
  if (ld == nullptr) return n;
  auto magnitud_usuario = [&](std::string* nombre) {
    if (n == kSinMagnitud || n < ld->UserSA_UniversalOffset || BuscaMagnitudPorNumUniv(ld, n) == nullptr)
      return false;
    DameTextoMagnitudUniv(ld, nombre, n, true);
    return true;
  };
  auto informa = [&] {
    const std::string no_encontrado = TraduceCadena("Valor no encontrado", TRD_ENTORNO, nullptr);
    const std::string ruta = DamePathAjuste(l.ajuste());
    EscribeLineaEnFichero(l.fichero(), "%s: %s [id:%s] %s", no_encontrado.c_str(), mostrado.c_str(),
                          texto_valor.c_str(), ruta.c_str());
  };
  // The document may have been saved in another language than the one the
  // device's names are shown in now: a name is the same in any of them.
  std::string nombre;
  if (n != kSinSenial && n >= ld->UserSD_UniversalOffset && BuscaSenialPorNumUniv(ld, n) != nullptr) {
    if (MismoDatoEnAlgunIdioma(mostrado, DameTextoSenialUniv(ld, n, true))) return n;
    if (magnitud_usuario(&nombre) && MismoDatoEnAlgunIdioma(mostrado, nombre)) return n;
    informa();
    return kSinSenial;
  }
  if (magnitud_usuario(&nombre) && !MismoDatoEnAlgunIdioma(mostrado, nombre)) {
    informa();
    return kSinMagnitud;
  }
  return n;
}

// Hexadecimal pairs into n bytes; the text holds at least 2n digits.
void DeHex(const std::string& texto, uint8_t* bytes, int32_t n) { HexABytes(texto.c_str(), bytes, n); }

// The output or LED records of a block, each placed under its identifier
// when that names a record not yet filled, else in the first free one: the
// document names each record by its place when the device leaves its
// identifier 0. False (a line written) when the block cannot hold them.
bool LeeEcuaciones(const Lectura& l, xmlNodePtr valor, uint8_t* destino, int32_t tam, bool leds) {
  const int32_t registros = leds ? MAX_REGS_LEDS : MAX_REGS_SDS;
  if (tam != registros * TAM_REG_SDS_LEDS) {
    ASERCION_TEXTO(false, leds ? "tam_mem == sizeof (DLEDS)" : "tam_mem == sizeof (DSDS)");
    return false;
  }
  const char* nombre_registro = leds ? "l_value" : "o_value";
  std::vector<uint8_t> bloque(static_cast<std::size_t>(tam), 0);
  std::vector<bool> lleno(static_cast<std::size_t>(registros), false);
  int32_t leidos = 0;
  for (xmlNodePtr e = valor->children; e != nullptr; e = e->next) {
    if (!EsElemento(e)) continue;
    if (!xmlStrEqual(e->name, X(nombre_registro)) || e->properties == nullptr) {
      FijaEstadoXML(XML_VALOR_SIN_TIPO, 0, NombreYTexto(e).c_str());
      l.Rechazo(reinterpret_cast<const char*>(e->name), Traduce("Tipo inválido"));
      return false;
    }
    if (leidos == registros) {
      l.Rechazo(std::to_string(leidos + 1), Traduce("Fuera de rango"));
      return false;
    }
    const int32_t id = LeeEntero(Atributo(e->properties));
    int32_t r = id;
    if (r < 0 || r >= registros || lleno[static_cast<std::size_t>(r)]) {
      r = 0;
      while (lleno[static_cast<std::size_t>(r)]) ++r;
    }
    lleno[static_cast<std::size_t>(r)] = true;
    ++leidos;
    uint8_t* reg = bloque.data() + static_cast<std::size_t>(r) * TAM_REG_SDS_LEDS;
    Escribe32(reg + kIdentificador, id);
    int32_t n_or = 0;
    int32_t n_and = 0;
    for (xmlNodePtr c = e->children; c != nullptr; c = c->next) {
      if (!EsElemento(c)) continue;
      const bool es_or = xmlStrEqual(c->name, X("or_value")) != 0;
      if (es_or || xmlStrEqual(c->name, X("and_value"))) {
        int32_t& cuenta = es_or ? n_or : n_and;
        if (cuenta == MAX_REFS_LISTA) {
          l.Rechazo(std::to_string(cuenta + 1), Traduce("Fuera de rango"));
          return false;
        }
        Escribe32(reg + (es_or ? kSenialesOr : kSenialesAnd) + 4 * static_cast<std::size_t>(cuenta),
                  LeeEntero(TextoNodoXML(c)));
        ++cuenta;
      } else if (xmlStrEqual(c->name, X("operation"))) {
        Escribe32(reg + kOperacion, TextoNodoXML(c) == "OR" ? 0 : 1);
      } else if (!leds && xmlStrEqual(c->name, X("time_"))) {
        EscribeRealAjuste(reg + kTiempoMemoria, static_cast<float>(TextoADecimal(TextoNodoXML(c).c_str())));
      } else if (leds && xmlStrEqual(c->name, X("memorize"))) {
        reg[kTiempoMemoria] = LeeEntero(TextoNodoXML(c)) != 0 ? 1 : 0;
      }
    }
    Escribe32(reg + kNumOr, n_or);
    Escribe32(reg + kNumAnd, n_and);
  }
  std::memcpy(destino, bloque.data(), bloque.size());
  return true;
}

// The combined outputs-and-LEDs block of another device's number of
// outputs: the outputs both have are copied, the LEDs follow.
bool LeeSalidasLeds(const Lectura& l, const std::string& texto, uint8_t* destino, int32_t tam) {
  const NODO_AJUSTE* a = l.ajuste();
  const ADIC_SDSLEDS* adic = a->inf_adic.p_adic_SdsLeds;
  if (adic == nullptr) {
    ASERCION_TEXTO(false, "p_adic_SdsLeds != NULL");
    return false;
  }
  const int64_t bytes_leds = static_cast<int64_t>(adic->num_Leds_fis) * kBytesLed;
  const bool destino_valido = bytes_leds >= 0 && bytes_leds <= tam && (tam - bytes_leds) % kBytesSalida == 0;
  ASERCION_TEXTO(destino_valido, "(tam_total_destino - tam_mem_leds) % bytes_por_salida == 0");
  if (!destino_valido) return false;
  const int64_t origen = static_cast<int64_t>(texto.size() / 2);
  if (texto.size() % 2 != 0 || !SoloHex(texto) || origen < bytes_leds || (origen - bytes_leds) % kBytesSalida != 0) {
    l.Rechazo(texto, Traduce("Longitud inválida"));
    return false;
  }
  const int64_t salidas_origen = (origen - bytes_leds) / kBytesSalida;
  const int64_t salidas_destino = (tam - bytes_leds) / kBytesSalida;
  TrazaPrintf("p_aj->acro_aju=%s, num_salidas_origen=%d, num_salidas_destino=%d", a->acro_aju,
              static_cast<int>(salidas_origen), static_cast<int>(salidas_destino));
  std::memset(destino, 0, static_cast<std::size_t>(tam));
  const int64_t comunes = std::min(salidas_origen, salidas_destino);
  for (int64_t j = 0; j < comunes; ++j) {
    HexABytes(texto.c_str() + 2 * kBytesSalida * j, destino + kBytesSalida * j, kBytesSalida);
  }
  if (bytes_leds > 0) {
    HexABytes(texto.c_str() + 2 * kBytesSalida * salidas_origen, destino + kBytesSalida * salidas_destino,
              static_cast<int>(bytes_leds));
  }
  return true;
}

}  // namespace

bool CMeltrixXML::ConfirmaModelosCompatibles(int32_t tipo_xml) {
  int slot;
  const char* palabra;
  switch (tipo_xml) {
    case XML_INPUTS:
      slot = kRespuestaEntradas;
      palabra = "INPUTS";
      break;
    case XML_OUTPUTS:
      slot = kRespuestaSalidas;
      palabra = "OUTPUTS";
      break;
    case XML_LEDS:
      slot = kRespuestaLeds;
      palabra = "LEDS";
      break;
    case XML_OUTPUTSLEDS:
      slot = kRespuestaSalidasLeds;
      palabra = "OUTPUTSLEDS";
      break;
    default:
      return false;
  }
  if (respuesta_importar[slot] != 0) return true;
  if (modelos_compatibles) {
    respuesta_importar[slot] = 1;
    return true;
  }
  const char* modelo_equipo = p_LD != nullptr ? p_LD->nombre_asteriscos_x : "";
  platform::MessageBoxRequest caja;
  caja.owner = platform::MainWindow();
  caja.caption = Traduce("WARNING");
  caja.style = MB_YESNO | MB_ICONWARNING;
  int respuesta = 2;
  if (std::strcmp(modelo_documento, "#empty#") == 0) {
    // Each translation is copied before the next one reuses the buffer.
    const std::string pueden = Traduce("Los modelos pueden ser incompatibles!");
    const std::string desea = TraduceFormato("Desea importar: %s?");
    caja.text = Formato("%s - %s\n\n%s\n", modelo_documento, modelo_equipo, pueden.c_str()) +
                Formato(desea.c_str(), palabra);
    if (platform::CurrentUiHost().ShowMessageBox(caja) == IDYES) {
      const std::string aviso = Traduce("LOS MODELOS PUEDEN SER INCOMPATIBLES!");
      const std::string iguales(std::min(aviso.size(), kMaxIguales), '=');
      const std::string confirme = Traduce("Por favor confirme que desea importar:");
      caja.text = Formato("\n\n\n%s - %s\n\n\n%s\n%s\n%s\n\n\n", modelo_documento, modelo_equipo, iguales.c_str(),
                          aviso.c_str(), iguales.c_str()) +
                  Formato("%s %s\n\n", confirme.c_str(), palabra);
      if (platform::CurrentUiHost().ShowMessageBox(caja) == IDYES) {
        respuesta = 1;
        TrazaPrintf("CUIDADO. Importando %s de un %s ==> %s\n", palabra, modelo_documento, modelo_equipo);
      }
    }
  } else {
    const std::string incompatibles = Traduce("Los modelos son incompatibles");
    const std::string no_importar = TraduceFormato("NO se van a importar: %s");
    caja.text = Formato("%s - %s\n\n%s\n", modelo_documento, modelo_equipo, incompatibles.c_str()) +
                Formato(no_importar.c_str(), palabra);
    caja.style = MB_OK | MB_ICONWARNING;
    MuestraCajaMensaje(caja);
  }
  respuesta_importar[slot] = respuesta;
  return true;
}

bool CMeltrixXML::ImportaValorAjuste(const char* acronimo, int32_t tipo_xml, uint8_t* valor, xmlNodePtr ajuste,
                                     int32_t tabla, const char* fichero_resultado, bool* rechazado) {
  if (rechazado != nullptr) *rechazado = false;
  if (!abierto || p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (acronimo == nullptr || valor == nullptr || ajuste == nullptr) return false;

  xmlNodePtr padre = ajuste;
  if (tabla != -1) {
    padre = BuscaTabla(ajuste, tabla);
    if (padre == nullptr) {
      FijaEstadoXML(XML_TABLA_AUSENTE, 0, NombreYTexto(ajuste).c_str());
      return false;
    }
  }
  // The value element, else the last element in its place (which then
  // fails below: it says no type).
  xmlNodePtr v = nullptr;
  xmlNodePtr ultimo = nullptr;
  for (xmlNodePtr c = padre->children; c != nullptr; c = c->next) {
    if (!EsElemento(c)) continue;
    ultimo = c;
    if (xmlStrEqual(c->name, X("value"))) {
      v = c;
      break;
    }
  }
  if (v == nullptr) v = ultimo;
  if (v == nullptr) return false;

  NODO_AJUSTE* a = AjusteXML(p_LD, acronimo);
  if (a == nullptr) return false;
  // The checks read the setting's copy of the table: one it has not is
  // never named by the program's request lists.
  const int32_t tablas = a->tiene_tablas && p_LD->n_tablas > 0 ? std::min<int32_t>(p_LD->n_tablas, 32) : 1;
  if (tabla < -1 || tabla >= tablas) {
    ASERCION_TEXTO(false, "ind_tabla < tot_tablas");
    return false;
  }
  const Lectura l(a, tabla, fichero_resultado, rechazado);
  if (v->properties == nullptr) {
    FijaEstadoXML(XML_VALOR_SIN_TIPO, 0, NombreYTexto(v).c_str());
    l.Rechazo(reinterpret_cast<const char*>(v->name), Traduce("Tipo inválido"));
    return false;
  }
  const std::string palabra = Atributo(v->properties);
  if (CodigoTipoAjusteXML(palabra.c_str()) != tipo_xml) {
    l.Rechazo(palabra, Traduce("Tipo inválido"));
    return false;
  }
  xmlAttrPtr atributo_mostrado = AtributoLlamado(v, "tvalue");
  const std::string mostrado = Atributo(atributo_mostrado);
  const std::string texto = TextoNodoXML(v);
  const int32_t tam = Dame_tam_dato_COM(a);
  if (tam <= 0) return false;

  switch (tipo_xml) {
    case XML_BOOL:
    case XML_BIT:
      if (!l.Valida(texto) || (texto != "1" && texto != "0")) return false;
      valor[0] = texto == "1" ? 1 : 0;
      return true;
    case XML_UINT: {
      if (tam != 4) return false;
      const int32_t n = CompruebaReferenciaUsuario(l, LeeEntero(texto), texto, mostrado);
      if (!l.Valida(std::to_string(n))) return false;
      Escribe32(valor, n);
      return true;
    }
    case XML_FLOAT: {
      // The display text holds the value as the user set it.
      if (tam != 4 || v->properties->next == nullptr) return false;
      const std::string numero = Atributo(v->properties->next);
      const char* fin = nullptr;
      const double d = TextoADecimal(numero.c_str(), &fin);
      if (fin == numero.c_str()) {
        l.Rechazo(numero, Traduce("Tipo inválido"));
        return false;
      }
      if (!l.Valida(numero)) return false;
      // "-0" is zero: the device never gets the bits of a negative zero.
      EscribeRealAjuste(valor, d == 0.0 ? 0.0f : static_cast<float>(d));
      return true;
    }
    case XML_DIR_IP:
    case XML_DIR_IP_MASK:
    case XML_DIR_MAC: {
      const int32_t bytes = tipo_xml == XML_DIR_MAC ? 6 : 4;
      const std::string pares = texto.substr(0, 2 * static_cast<std::size_t>(bytes));
      if (tam != bytes || pares.size() != 2 * static_cast<std::size_t>(bytes) || !SoloHex(pares)) {
        l.Rechazo(texto, Traduce("Longitud inválida"));
        return false;
      }
      DeHex(pares, valor, bytes);
      return true;
    }
    case XML_DIR_IP_ASCII:
      // The text and its end must fit the value area.
      if (texto.size() >= static_cast<std::size_t>(tam)) {
        l.Rechazo(texto, Traduce("Longitud inválida"));
        return false;
      }
      if (!l.Valida(texto)) return false;
      std::memset(valor, 0, static_cast<std::size_t>(tam));
      std::memcpy(valor, texto.c_str(), texto.size());
      return true;
    case XML_OS8XASCII: {
      std::vector<uint8_t> bytes(static_cast<std::size_t>(tam), 0);
      if (v->properties->next != nullptr && texto == Atributo(v->properties->next)) {
        // The plain text: the device keeps it in Windows-1252.
        const std::string en_equipo = platform::Utf8ToCp1252(texto);
        if (en_equipo.size() >= bytes.size()) {
          l.Rechazo(texto, Traduce("Longitud inválida"));
          return false;
        }
        std::memcpy(bytes.data(), en_equipo.data(), en_equipo.size());
      } else if (!texto.empty()) {
        if (texto.size() != 2 * bytes.size() || !SoloHex(texto)) {
          l.Rechazo(texto, Traduce("Longitud inválida"));
          return false;
        }
        DeHex(texto, bytes.data(), tam);
      }
      const auto* c = reinterpret_cast<const char*>(bytes.data());
      if (!l.Valida(platform::FileTextToUtf8(std::string_view(c, strnlen(c, bytes.size()))))) return false;
      std::memcpy(valor, bytes.data(), bytes.size());
      return true;
    }
    case XML_TIME24: {
      if (tam < 3) return false;
      uint8_t hora[3] = {0, 0, 0};
      xmlNodePtr t = v->children;
      while (t != nullptr && !EsElemento(t)) t = t->next;
      if (t != nullptr) {
        for (xmlNodePtr c = t->children; c != nullptr; c = c->next) {
          if (!EsElemento(c)) continue;
          const char* partes[] = {"hour", "minute", "second"};
          for (int k = 0; k < 3; ++k)
            if (xmlStrEqual(c->name, X(partes[k]))) hora[k] = static_cast<uint8_t>(LeeEntero(TextoNodoXML(c)));
        }
      }
      if (!l.Valida(Formato("%02d:%02d", hora[0], hora[1]))) return false;
      std::memcpy(valor, hora, 3);
      return true;
    }
    case XML_INPUTS: {
      ConfirmaModelosCompatibles(XML_INPUTS);
      // Declined or refused: the element stays unanswered, so the device's
      // own assignments are kept.
      if (respuesta_importar[kRespuestaEntradas] != 1) return false;
      if (texto.size() % 2 != 0 || !SoloHex(texto)) {
        l.Rechazo(texto, Traduce("Longitud inválida"));
        return false;
      }
      // A shorter text (a device with fewer inputs) leaves the rest 0.
      HexABytesRelleno(texto.c_str(), valor, tam);
      return true;
    }
    case XML_INTUTS8KVE:
      if (texto.size() != 2 * static_cast<std::size_t>(tam) || !SoloHex(texto)) {
        l.Rechazo(texto, Traduce("Longitud inválida"));
        return false;
      }
      DeHex(texto, valor, tam);
      return true;
    case XML_OUTPUTSLEDS:
      ConfirmaModelosCompatibles(XML_OUTPUTSLEDS);
      if (respuesta_importar[kRespuestaSalidasLeds] != 1) return false;
      return LeeSalidasLeds(l, texto, valor, tam);
    case XML_OUTPUTS:
    case XML_LEDS:
      return LeeEcuaciones(l, v, valor, tam, tipo_xml == XML_LEDS);
    default:
      return false;
  }
}

bool CMeltrixXML::ImportaAjustes(int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                                 uint8_t* respondidos, int32_t* rechazados) {
  if (rechazados != nullptr) *rechazados = 0;
  modofuncionamiento = 0;
  if (!abierto || p_documento == nullptr) {
    EstadoXML().codigo = XML_NO_ABIERTO;
    return false;
  }
  if (n <= 0) return true;
  if (nombres == nullptr || valores == nullptr || respondidos == nullptr) {
    ASERCION_TEXTO(false, "nombres != NULL && valores != NULL && respondidos != NULL");
    return false;
  }

  LeeModelo();
  const char* modelo_equipo = p_LD != nullptr ? p_LD->nombre_asteriscos_x : "";
  if (std::strncmp(modelo_documento, modelo_equipo, sizeof modelo_documento) == 0) {
    modelos_compatibles = true;
  } else {
    const bool modelo_vacio = std::strcmp(modelo_documento, "#empty#") == 0;
    const bool sin_modelo = modelo_vacio || modelo_documento[0] == '\0';
    const int version_equipo = VersionModeloQMA(modelo_equipo);
    const int version_documento = modelo_vacio ? -1 : VersionModeloQMA(modelo_documento);
    // Only two hardware versions of one family need the logic's own
    // questions; the values of any other model are taken as they are.
    modelos_compatibles = version_equipo == 0 || version_documento == 0 || version_equipo == version_documento;
    // A file of another model picked by mistake would put its values on
    // this device unseen: a user is asked about any named model that is not
    // the device's, and Cancel, the default, reads nothing. A batch run has
    // refused a file of another model than its own before it comes here.
    const char* modo = ModoAppPrograma();
    const bool lote = modo != nullptr && *modo != '\0';
    if (!modelos_compatibles || (!sin_modelo && !lote)) {
      platform::MessageBoxRequest caja;
      caja.owner = platform::MainWindow();
      caja.caption = Traduce("WARNING");
      caja.style = MB_OKCANCEL | MB_ICONINFORMATION | (lote ? 0u : MB_DEFBUTTON2);
      const std::string ajustes_del = Traduce("Los ajustes del modelo");
      const std::string importados_al = Traduce("van a ser importados al modelo");
      caja.text = Formato("%s\n\n%s\n\n", ajustes_del.c_str(), modelo_documento) +
                  Formato("%s\n\n%s", importados_al.c_str(), modelo_equipo);
      if (platform::CurrentUiHost().ShowMessageBox(caja) != IDOK) return true;
    }
  }

  // A fileSet file has a reader of its own.
  if (CuentaElementos(p_documento, "fileSetVANTOR") == 1) {
    return ImportaAjustesFileSet(*this, n, nombres, valores, fichero_resultado, respondidos, rechazados);
  }
  return ImportaDocumentoAjustes(n, nombres, valores, fichero_resultado, respondidos, rechazados);
}

bool CMeltrixXML::ImportaDocumentoAjustes(int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                                          uint8_t* respondidos, int32_t* rechazados) {
  const int32_t paso = PasoProgresoXML(n);
  TextoEstado(-1, n, "");
  IndiceDocumentoXML& indice = Indice();
  // The refusal lines name each setting's fileSet identifier.
  const IndiceIdentificadoresFileSet identificadores(p_LD);
  bool resultado = true;
  for (int32_t i = 0; i < n; ++i) {
    if (i % paso == 0) TextoEstado(i, -1, "");
    respondidos[i] = 0;
    const char* nombre = nombres[i] != nullptr ? nombres[i] : "";
    int32_t tabla;
    const char* acronimo = SeparaNombreAjusteXML(nombre, &tabla);
    int32_t tipo_xml = -1;
    if (!DameTipoAjusteLD(acronimo, &tipo_xml)) {
      resultado = false;
      continue;
    }
    xmlNodePtr ajuste = indice.PrimerAjuste(acronimo);
    if (ajuste == nullptr || valores[i] == nullptr) continue;
    bool rechazado = false;
    if (ImportaValorAjuste(acronimo, tipo_xml, valores[i], ajuste, tabla, fichero_resultado, &rechazado)) {
      respondidos[i] = 1;
    }
    if (rechazado && rechazados != nullptr) ++*rechazados;
  }
  return resultado;
}
