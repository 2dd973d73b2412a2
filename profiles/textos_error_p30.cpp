#include "profiles/textos_error_p30.h"

#include <cstdarg>
#include <cstring>

#include "comms/Proco30s.h"
#include "comms/servicios_enlace.h"
#include "comms/tramas_ft12.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/text_encoding.h"

namespace {

// One row per code. The numbers are string ids; 0 where the row has no text.
// A row with con_tabla takes its detail texts from the detail table instead of
// the three middle columns.
struct FILA_ERROR {
  int codigo;
  int id_principal;
  bool con_tabla;
  int id_valor;     // with the error value
  int id_detalle1;  // with the first detail number
  int id_detalle2;  // with the second detail number
  int id_linea;     // with the record's text
};

constexpr FILA_ERROR kFilasError[] = {
    {0, 479, false, 0, 0, 0, 0},
    {1, 480, false, 0, 0, 0, 0},
    {2, 481, false, 0, 0, 0, 0},
    {3, 482, false, 0, 0, 0, 0},
    {4, 483, true, 0, 0, 0, 0},
    {5, 484, false, 0, 0, 0, 545},
    {6, 485, false, 0, 0, 0, 545},
    {7, 486, false, 0, 0, 0, 545},
    {8, 487, false, 0, 546, 547, 545},
    {9, 488, false, 0, 548, 549, 0},
    {10, 489, false, 0, 0, 0, 0},
    {11, 490, false, 0, 0, 0, 0},
    {12, 491, false, 0, 0, 0, 550},
    {13, 492, true, 0, 0, 0, 545},
    {14, 493, false, 0, 0, 0, 553},
    {15, 494, true, 0, 0, 0, 545},
    {16, 495, false, 0, 554, 555, 0},
    {17, 496, false, 0, 557, 0, 0},
    {18, 497, false, 556, 551, 552, 545},
    {19, 498, false, 0, 0, 0, 0},
    {20, 499, false, 0, 0, 0, 0},
    {21, 500, false, 0, 0, 0, 0},
    {22, 501, false, 0, 0, 0, 558},
    {23, 502, false, 0, 0, 0, 0},
    {24, 503, false, 0, 0, 0, 0},
    {25, 504, false, 0, 0, 0, 0},
    {26, 505, false, 0, 0, 0, 559},
    {27, 506, false, 0, 0, 0, 560},
    {28, 507, false, 0, 0, 0, 0},
    {29, 508, false, 0, 0, 0, 0},
    {30, 509, false, 561, 562, 563, 575},
    {31, 510, false, 0, 0, 0, 0},
    {32, 511, false, 0, 564, 0, 0},
    {33, 512, false, 0, 0, 0, 0},
    {34, 513, false, 0, 0, 0, 0},
    {35, 514, false, 0, 0, 0, 0},
    {36, 515, false, 0, 564, 0, 0},
    {37, 516, false, 0, 0, 0, 0},
    {38, 517, false, 0, 0, 0, 0},
    {39, 518, false, 0, 0, 0, 0},
    {40, 519, false, 0, 564, 0, 0},
    {41, 520, false, 565, 551, 552, 0},
    {42, 521, false, 0, 0, 0, 0},
    {43, 522, false, 0, 0, 0, 0},
    {44, 523, false, 0, 0, 0, 0},
    {45, 524, false, 0, 0, 0, 0},
    {46, 525, false, 0, 0, 0, 0},
    {47, 526, false, 0, 0, 0, 0},
    {48, 527, false, 0, 0, 0, 0},
    {49, 1406, false, 0, 0, 0, 0},
    {50, 1407, false, 0, 0, 0, 0},
    {51, 1408, false, 0, 0, 0, 0},
    {52, 1409, false, 0, 0, 0, 0},
    {53, 1410, false, 0, 0, 0, 0},
    {54, 1411, false, 0, 0, 0, 0},
    {55, 576, false, 0, 0, 0, 0},
    {56, 577, false, 0, 0, 0, 0},
    {57, 1412, false, 0, 0, 0, 0},
};

// Detail rows of the codes with a table, by code and error value. A row of
// kind 1, 2 or 3 is chosen by that detail number: its column then holds the
// number to match instead of a text id.
struct FILA_DETALLE {
  int codigo;
  int valor;
  int tipo;
  int id_texto;     // with the error value
  int columnas[3];  // text ids for the detail numbers, or the number to match
};

constexpr FILA_DETALLE kFilasDetalle[] = {
    {4, 1, 0, 528, {548, 566, 567}},
    {4, 2, 0, 529, {568, 0, 0}},
    {4, 3, 1, 530, {0, 564, 569}},
    {4, 3, 1, 531, {1, 569, 0}},
    {4, 4, 0, 532, {564, 569, 0}},
    {4, 5, 0, 533, {570, 0, 0}},
    {4, 6, 0, 534, {568, 0, 0}},
    {4, 7, 0, 535, {571, 0, 0}},
    {4, 8, 0, 536, {572, 0, 0}},
    {4, 9, 0, 537, {573, 0, 0}},
    {4, 11, 2, 538, {564, 0, 569}},
    {4, 11, 2, 539, {564, 1, 569}},
    {4, 12, 0, 540, {574, 0, 0}},
    {13, 0, 0, 541, {551, 552, 0}},
    {13, 1, 0, 543, {551, 552, 0}},
    {15, 0, 0, 542, {551, 552, 0}},
    {15, 1, 0, 544, {551, 552, 0}},
};

// Cuts a text to the room of its buffer, never inside a character.
std::string Ajusta(std::string texto, std::size_t tam) {
  platform::TruncateUtf8(texto, tam - 1);
  return texto;
}

// Formats with a format that passed CargaFormato: its conversions are the
// table's own, which take exactly the argument given here.
std::string FormatoCargado(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string resultado = FormatoV(formato, args);
  va_end(args);
  return resultado;
}

std::string DetalleNumero(int id, int numero) {
  if (id == 0) return std::string();
  return Ajusta(FormatoCargado(CargaFormato(id).c_str(), numero), TAM_TEXTO_ERROR_DETALLE);
}

std::string DetalleTexto(int id, const std::string& texto) {
  if (id == 0) return std::string();
  return Ajusta(FormatoCargado(CargaFormato(id).c_str(), texto.c_str()), TAM_TEXTO_ERROR_DETALLE);
}

const FILA_ERROR* BuscaFilaError(int codigo) {
  for (const FILA_ERROR& fila : kFilasError) {
    if (fila.codigo == codigo) return &fila;
  }
  return nullptr;
}

// The detail row of a code with a table; null when there is none. A row chosen
// by a detail number is looked for among the rows of the same code and value
// only: the matching column of any other row holds a text id, not a number.
const FILA_DETALLE* BuscaFilaDetalle(const ERROR_P30& error) {
  constexpr int n = static_cast<int>(sizeof kFilasDetalle / sizeof kFilasDetalle[0]);
  int i = 0;
  while (i < n && !(kFilasDetalle[i].codigo == error.codigo && kFilasDetalle[i].valor == error.valor)) ++i;
  if (i == n) return nullptr;
  const int tipo = kFilasDetalle[i].tipo;
  if (tipo == 0) return &kFilasDetalle[i];
  for (; i < n && kFilasDetalle[i].codigo == error.codigo && kFilasDetalle[i].valor == error.valor; ++i) {
    if (kFilasDetalle[i].columnas[tipo - 1] == error.detalle[tipo - 1]) return &kFilasDetalle[i];
  }
  return nullptr;
}

// The record's text up to its terminator, never past its field, without
// the number of the program's place that recorded it (", (Lin=%d)"): the
// trace keeps it, a user's message does not.
std::string TextoDelRegistro(const ERROR_P30& error) {
  std::string texto(error.texto, strnlen(error.texto, sizeof error.texto));
  for (std::size_t lin = texto.find("(Lin="); lin != std::string::npos; lin = texto.find("(Lin=", lin)) {
    std::size_t fin = lin + 5;
    while (fin < texto.size() && texto[fin] >= '0' && texto[fin] <= '9') ++fin;
    if (fin == lin + 5 || fin >= texto.size() || texto[fin] != ')') {
      lin = fin;
      continue;
    }
    std::size_t inicio = lin;
    while (inicio > 0 && texto[inicio - 1] == ' ') --inicio;
    if (inicio > 0 && texto[inicio - 1] == ',') --inicio;
    texto.erase(inicio, fin + 1 - inicio);
    lin = inicio;
  }
  return texto;
}

void CambiaEstadoRegistro(LOGICAL_DEVICE* p_LD, int evento, bool /*con_mensaje*/) {
  switch (evento) {
    case EVENTO_COMMS_RESPUESTA:
      if (p_LD->status_comms == COMMS_MAL || p_LD->status_comms == COMMS_CONGELADA) p_LD->status_comms = COMMS_BIEN;
      break;
    case EVENTO_COMMS_FALLO:
      if (p_LD->status_comms == COMMS_BIEN || p_LD->status_comms == COMMS_CONGELADA) p_LD->status_comms = COMMS_MAL;
      break;
    default:
      SWITCH_FALLIDO();
      break;
  }
}

ManejadorEventoComms& Manejador() {
  static ManejadorEventoComms manejador = CambiaEstadoRegistro;
  return manejador;
}

}  // namespace

TEXTOS_ERROR_P30 FormateaErrorProtocolo(const ERROR_P30& error, bool con_detalles) {
  TEXTOS_ERROR_P30 textos;
  if (error.codigo == COD_RESPUESTA_NO_SACAR_1 || error.codigo == COD_RESPUESTA_NO_SACAR_2) {
    textos.principal = TEXTO_NO_SACAR;
    return textos;
  }
  const FILA_ERROR* fila = BuscaFilaError(error.codigo);
  if (fila == nullptr) return textos;
  textos.principal = Ajusta(CargaCadena(fila->id_principal), TAM_TEXTO_ERROR_PRINCIPAL);
  if (!con_detalles) return textos;

  if (!fila->con_tabla) {
    textos.detalles[DET_ERR_VALOR] = DetalleNumero(fila->id_valor, error.valor);
    textos.detalles[DET_ERR_DETALLE1] = DetalleNumero(fila->id_detalle1, error.detalle[0]);
    textos.detalles[DET_ERR_DETALLE2] = DetalleNumero(fila->id_detalle2, error.detalle[1]);
  } else {
    const FILA_DETALLE* detalle = BuscaFilaDetalle(error);
    if (detalle == nullptr) {
      textos.detalles[DET_ERR_VALOR] = Ajusta(Traduce("Error desconocido"), TAM_TEXTO_ERROR_DETALLE);
      return textos;
    }
    textos.detalles[DET_ERR_VALOR] = DetalleNumero(detalle->id_texto, error.valor);
    for (int k = 0; k < 3; ++k) {
      if (detalle->tipo == k + 1) continue;  // that column holds the number matched
      textos.detalles[DET_ERR_DETALLE1 + k] = DetalleNumero(detalle->columnas[k], error.detalle[k]);
    }
  }
  textos.detalles[DET_ERR_TEXTO] = DetalleTexto(fila->id_linea, TextoDelRegistro(error));
  return textos;
}

void MuestraErrorProtocolo(const ERROR_P30* p_error) {
  ASERCION(p_error != nullptr);
  if (p_error == nullptr) return;
  const TEXTOS_ERROR_P30 textos = FormateaErrorProtocolo(*p_error);
  if (textos.principal == TEXTO_NO_SACAR) return;
  std::string mensaje = textos.principal;
  for (const std::string& detalle : textos.detalles) {
    if (!detalle.empty()) mensaje += "\n" + detalle;
  }
  MensajeFallo("%s", mensaje.c_str());
}

void MuestraErrorAperturaP30(const ERROR_P30* p_error) {
  const FalloEscrituraLinea& fallo = PrimerFalloEscrituraFichero();
  if (fallo.error == 0) {
    MuestraErrorProtocolo(p_error);
    return;
  }
  MensajeFallo(TraduceFormato("No se puede escribir el fichero %s: %s"), fallo.fichero.c_str(),
             MotivoFalloEscritura(fallo.error).c_str());
}

void TextoErrorProtocolo(LOGICAL_DEVICE* p_LD, std::string& texto, std::string& detalle, int32_t* p_valor_detalle) {
  const ERROR_P30 error = *ObtenErrorP30();
  ASERCION(p_LD != nullptr);
  if (p_LD != nullptr) {
    Manejador()(p_LD, error.codigo == ERR_NOCONEXION ? EVENTO_COMMS_FALLO : EVENTO_COMMS_RESPUESTA, true);
  }
  const TEXTOS_ERROR_P30 textos = FormateaErrorProtocolo(error);
  texto = textos.principal;
  detalle.clear();
  for (const std::string& d : textos.detalles) {
    if (!d.empty()) detalle += d + "\n";
  }
  if (p_valor_detalle != nullptr && error.detalle[0] != 0) *p_valor_detalle = error.detalle[0];
}

void FijaManejadorEventoComms(ManejadorEventoComms manejador) {
  Manejador() = manejador != nullptr ? manejador : CambiaEstadoRegistro;
}

std::string TextoRechazoOrden(int codigo) {
  switch (codigo) {
    case 10:
      return "Imposible to interpret the requested action";
    case 20:
      return "The equipment hasn't got the element to act upon";
    case 40:
      return "Imposible execution of the operation due to the equipment's internal logic";
    default:  // 30 has an empty text, like every code without one
      return std::string();
  }
}

std::string TextoRespuestaDebida() {
  return Traduce(TEXTO_ENTORNO(
      "El equipo debe aún una respuesta anterior: cada lectura se la pide. Al volver a leer llega si el equipo "
      "la da; tras bastantes lecturas sin ella, el programa deja de pedirla, reinicia el enlace del equipo y "
      "avisa si pueden faltar registros; la petición «Todos» los muestra"));
}

namespace {

// A device's identification as a user reads it: its text, and the octets
// that are no text (its software's identity) in hexadecimal.
std::string TextoIdentificacion(const std::string& identidad) {
  std::string texto;
  std::string resto;
  for (const char c : identidad) {
    const auto o = static_cast<unsigned char>(c);
    if (resto.empty() && o >= 0x20 && o < 0x7F) {
      texto += c;
    } else {
      resto += Formato(resto.empty() ? "%02X" : " %02X", o);
    }
  }
  while (!texto.empty() && texto.back() == ' ') texto.pop_back();
  if (resto.empty()) return texto;
  return texto.empty() ? resto : texto + " (" + resto + ")";
}

}  // namespace

std::string MotivoFalloEnlace(uint16_t codigo, const RESPUESTA_NO_PEDIDA* no_pedida) {
  switch (codigo) {
    case ERROTROEQUIPO: {
      const OTRO_EQUIPO_EN_LINEA& otro = OtroEquipoEnLinea();
      if (!otro.hay) return Traduce("la línea lleva a otro equipo: no se le envía nada");
      // Each text is copied before the next translation.
      const std::string encontrado = TextoIdentificacion(otro.encontrado);
      const std::string identificado = TextoIdentificacion(otro.identificado);
      return Formato(TraduceFormato("la línea lleva a otro equipo (%s) y no al identificado (%s): no se le envía nada"),
                     encontrado.c_str(), identificado.c_str());
    }
    case ERRTOUT: return Traduce("el equipo dejó de responder");
    case ERRLRC: return Traduce("una respuesta del equipo no pasó su suma de comprobación");
    case ERRAJENA: {
      // The translated text is copied before the next translation.
      const std::string motivo = Traduce("la respuesta del equipo no era la pedida");
      if (no_pedida == nullptr || !no_pedida->hay) return motivo;
      return Formato(TraduceFormato("%s: llegó ASDU %d INF %d y se pidió ASDU %d INF %d"), motivo.c_str(),
                     no_pedida->tipo, no_pedida->inf, no_pedida->tipo_pedido, no_pedida->inf_pedido);
    }
    case ERRNACK: return Traduce("el equipo no tenía la respuesta pedida");
    case ERRREINICIO: return Traduce("el equipo se reinició");
    // Asked once, or again until its tries were spent.
    case ERRBUSY: return Traduce("el equipo estaba ocupado");
    case ERROCUPADOSIEMPRE: return Traduce("el equipo siguió ocupado");
    case ERRFMT:
    case ERRSECUENCIA:
    case ERREXCESO: return Traduce("una respuesta del equipo no se pudo leer");
    default: return std::string();
  }
}
