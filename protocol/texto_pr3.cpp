// The settings text (".pr3"): the device image of named settings, usable
// without a link. One data line per slot of a settings set, addressed as the
// device addresses it (set, table column, group, unit, order), then the
// slot's size and its bytes in lower-case hexadecimal:
//
//       2 # num items
//   	# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]
//   # AJ_UI16                       , tl=  3, tr=  3, (1)
//     1, 0,   0,   0,   0,   2, 3412
//
// Logic and input/output configuration blocks are written whole as set 0
// with their block identifier as order, which may pass 255 (the reader takes
// back whatever the writer writes). A line carries a whole slot, up to
// kMaxTamAjustePR3 bytes, the largest logic block included. The file is
// Windows-1252 with CR LF.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "comms/ErrorP30.h"
#include "core/Parser.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/colocacion_ajustes.h"
#include "protocol/tablas_p30.h"

namespace {

using AJUSTE_PR3_MEM = CProtocoloP30::AJUSTE_PR3_MEM;

constexpr int32_t kMaxConjunto = 255;
constexpr int32_t kMaxColumnaTabla = 6;
constexpr int32_t kMaxGrupo = 255;
constexpr int32_t kMaxUnidad = 255;
constexpr int32_t kMaxOrden = 255;
// Room of the hexadecimal field: the longest slot's text with its quotes and
// blanks around it. A longer field is refused by the field reader.
constexpr std::size_t kTamCampoHex = 2 * static_cast<std::size_t>(CProtocoloP30::kMaxTamAjustePR3) + 64;
// Bytes of an item of an event-enabling list: its 16-bit register and its
// 32 flag bits.
constexpr int64_t kTamItemSucesos = 6;

std::string Nombre(const DEF_AJUSTE& info) {
  return std::string(info.NombreAjuste, strnlen(info.NombreAjuste, sizeof info.NombreAjuste));
}

bool EsLogica(int32_t tipo) {
  return tipo == claves_p30::TPAJLOGICA || tipo == claves_p30::TPAJLOGICACONAVISO;
}

bool SeEscribe(int32_t tipo) {
  return tipo == claves_p30::TPAJNORMAL || EsLogica(tipo);
}

int32_t EnUso(const CIdentificadorAjustes& lista) {
  if (lista.DatosAjuste == nullptr || lista.nombreAjuste == nullptr) return 0;
  return std::max(0, std::min(lista.numeroajustes, lista.capacidad));
}

std::string NombreLista(CIdentificadorAjustes& lista, int32_t i) {
  const char* n = lista.Nombre(i);
  return n == nullptr ? std::string() : std::string(n, strnlen(n, CIdentificadorAjustes::kTamNombre));
}

// Progress every s lines: n / 20 from 100 lines, n / 5 from 20, else 1.
int PasoProgreso(int32_t n) {
  if (n >= 100) return n / 20;
  if (n >= 20) return n / 5;
  return 1;
}

void MuestraProgreso(int32_t hechos, int paso) {
  if (paso > 0 && hechos % paso == 0) TextoEstado(hechos, -1, "");
}

// The registers of a variable event-enabling list: one item per change of
// register along the event conversion entries placed in this setting's slot.
std::vector<int32_t> RegistrosListaSucesos(const TablasP30& t, const DEF_AJUSTE& info) {
  std::vector<int32_t> registros;
  for (const CONVERSION_SUCESO& c : t.conversion_sucesos.v) {
    if (c.n_conjunto != info.n_conjunto || c.n_grupo != info.n_grupo || c.n_unidad != info.n_unidad ||
        c.n_orden != info.n_Orden) {
      continue;
    }
    if (registros.empty() || registros.back() != c.num_reg) registros.push_back(c.num_reg);
  }
  return registros;
}

// The size of a setting's slot: its set-table entry's, or for a variable
// event-enabling list 6 bytes an item after its 16-bit count, the count read
// from the slot when aj is given (0 when the slot cannot hold it), otherwise
// one item per register of the event conversion table (in *registros, with
// *variable set). False when the set table has no such entry or gives it no
// size.
bool TamanioRanura(const CProtocoloP30& p, const DEF_AJUSTE& info, const uint8_t* aj, int64_t tam_aj,
                   int64_t* tamanio, bool* variable = nullptr, std::vector<int32_t>* registros = nullptr) {
  if (variable != nullptr) *variable = false;
  const GRUPO_PROCOME* grupo = GrupoDeAjuste(p, info, aj != nullptr);
  if (grupo == nullptr) return false;
  const AJUSTE_PROCOME& a = grupo->Ajuste[static_cast<std::size_t>(info.n_Orden)];
  if (a.tamanio != -1) {
    *tamanio = a.tamanio;
    return true;
  }
  if (a.IDTipoDato != ID_CPiSuc) {
    ASERCION_TEXTO(false,
                   "ID_CPiSuc == ConjuntosAjustesProcome.Conjunto[indexconjunto].Grupo[indexgrupo].Ajuste[AjusteDeseado. "
                   "n_Orden].IDTipoDato");
    return false;
  }
  if (variable != nullptr) *variable = true;
  int64_t items = 0;
  if (aj != nullptr) {
    items = tam_aj >= 2 ? (aj[0] | (aj[1] << 8)) : 0;
  } else if (registros != nullptr) {
    *registros = RegistrosListaSucesos(p.tablas(), info);
    items = static_cast<int64_t>(registros->size());
  }
  *tamanio = items * kTamItemSucesos + 2;
  return true;
}

void Escribe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

bool EsHexadecimal(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The first character of the text that is no hexadecimal digit ('?' beyond
// ASCII); 0 when there is none.
char NoHexadecimal(const std::string& texto) {
  for (char c : texto) {
    if (!EsHexadecimal(c)) return static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  return 0;
}

}  // namespace

bool CProtocoloP30::ConvierteAjustePR3(AJUSTE_PR3_MEM& ranura, const DEF_AJUSTE& info, CDatoAjuste* dato) {
  if (dato == nullptr) return false;
  ++ranura.n_ajustes;
  auto falla_conversion = [&](int linea) {
    AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, Nombre(info).c_str(), linea, info.TipoConversion == CONV_NULL ? 0 : 1,
                       info.IDTipoDatoLocal, info.IDTipoDatoRemoto);
    dato->valido = 0;
    return false;
  };
  if (!ValorLocalCompleto(info, dato)) return falla_conversion(__LINE__);
  CDatoAjuste remoto;
  if (!ValorRemoto(*this, info, dato, &remoto)) {
    MensajeBox("%s", info.TipoConversion == CONV_NULL ? "ConvertirLocal2Remoto es false??"
                                                      : "fcnConversionLocal2Remoto es false??");
    return falla_conversion(__LINE__);
  }

  int64_t s = 0;
  bool variable = false;
  std::vector<int32_t> registros;
  if (!TamanioRanura(*this, info, nullptr, 0, &s, &variable, &registros)) {
    dato->valido = 0;
    return false;
  }
  // A slot the reader would refuse is not written.
  if (s <= 0 || s > kMaxTamAjustePR3) {
    AnotaErrorP30Texto(ERR_TAMANIO_TIPO_SUPERA_GRUPO, Nombre(info).c_str(), __LINE__, 0, static_cast<int>(s),
                       kMaxTamAjustePR3);
    dato->valido = 0;
    return false;
  }
  if (ranura.aj.empty()) {
    ranura.aj.assign(static_cast<std::size_t>(s), 0);
    ranura.tipo_local = info.IDTipoDatoLocal;
    ranura.tipo_remoto = info.IDTipoDatoRemoto;
    if (variable) {
      // The register of each item; the reader takes only the count.
      Escribe16(ranura.aj.data(), static_cast<uint32_t>(registros.size()));
      for (std::size_t k = 0; k < registros.size(); ++k) {
        Escribe16(ranura.aj.data() + 2 + k * kTamItemSucesos, static_cast<uint32_t>(registros[k]));
      }
    }
  } else {
    ASERCION_TEXTO(static_cast<int64_t>(ranura.aj.size()) == s, "tam_aj == tam_aj_pr3");
  }
  if (!EscribeValorImagen(ranura.aj.data(), static_cast<int64_t>(ranura.aj.size()), 0, s, info, remoto)) {
    dato->valido = 0;
    return false;
  }
  return true;
}

bool CProtocoloP30::ExtraeAjustePR3(int32_t tam_aj, const uint8_t* aj, const DEF_AJUSTE& info, CDatoAjuste* dato) {
  if (dato == nullptr) return false;
  dato->Libera();
  dato->tipo = info.IDTipoDatoLocal;
  dato->tamanio = info.tamanioajusteLocal;
  dato->valido = 1;
  static const uint8_t kNada = 0;
  const int64_t longitud = aj == nullptr ? 0 : std::max(0, tam_aj);
  if (aj == nullptr) aj = &kNada;
  int64_t esperado = 0;
  if (!TamanioRanura(*this, info, aj, longitud, &esperado)) {
    dato->valido = 0;
    return false;
  }
  // A slot of another size is reported; nothing is read outside it.
  ASERCION_TEXTO(esperado == tam_aj, "tam_aj_pr3 == tam_aj");
  std::vector<uint8_t> crudo;
  if (!TomaValorImagen(aj, longitud, 0, esperado, info, &crudo)) {
    dato->valido = 0;
    return false;
  }
  return ValorLocal(*this, info, crudo, dato);
}

bool CProtocoloP30::VuelcaAjustes(CIdentificadorAjustes& lista, const char* path, bool comentarios) {
  struct Registro {
    AJUSTE_PR3 e;
    int32_t indice = 0;
  };
  std::vector<Registro> registros;
  const int32_t n = EnUso(lista);
  for (int32_t i = 0; i < n; ++i) {
    Registro r{DameAjustePR3(NombreLista(lista, i).c_str()), i};
    if (r.e.tabla != -1) registros.push_back(std::move(r));
  }
  // The records are large: their positions are sorted.
  std::vector<std::size_t> orden(registros.size());
  for (std::size_t i = 0; i < orden.size(); ++i) orden[i] = i;
  std::stable_sort(orden.begin(), orden.end(),
                   [&](std::size_t a, std::size_t b) { return PrecedeAjustePR3(registros[a].e, registros[b].e); });

  std::vector<AJUSTE_PR3_MEM> ranuras;
  // Whether a value reached each slot.
  std::vector<uint8_t> con_valor;
  for (const std::size_t j : orden) {
    const Registro& r = registros[j];
    const DEF_AJUSTE& info = r.e.info;
    if (!SeEscribe(info.TipoAjuste)) continue;
    const bool misma = !ranuras.empty() && ranuras.back().n_conjunto == info.n_conjunto &&
                       ranuras.back().n_tabla == r.e.tabla && ranuras.back().n_grp == info.n_grupo &&
                       ranuras.back().n_uni == info.n_unidad && ranuras.back().n_orden == info.n_Orden;
    if (!misma) {
      AJUSTE_PR3_MEM nueva;
      nueva.acronimo = Nombre(info);
      nueva.n_conjunto = info.n_conjunto;
      nueva.n_tabla = r.e.tabla;
      nueva.n_grp = info.n_grupo;
      nueva.n_uni = info.n_unidad;
      nueva.n_orden = info.n_Orden;
      nueva.prefijo = r.e.prefijo;
      ranuras.push_back(std::move(nueva));
      con_valor.push_back(0);
    }
    AJUSTE_PR3_MEM& ranura = ranuras.back();
    CDatoAjuste* dato = &lista.DatosAjuste[r.indice].Ajuste;
    if (info.TipoAjuste == claves_p30::TPAJNORMAL) {
      if (ConvierteAjustePR3(ranura, info, dato)) con_valor.back() = 1;
      continue;
    }
    // A logic block goes as its local value, byte for byte. Its device
    // form has no fixed size (a program), which is no mismatch.
    if (info.tamanioajusteRemoto != -1) {
      ASERCION_TEXTO(info.tamanioajusteLocal == info.tamanioajusteRemoto,
                     "ajuste_pr3_aux.ajusteinfo.tamanioajusteLocal == ajuste_pr3_aux.ajusteinfo.tamanioajusteRemoto");
    }
    const int32_t tam = info.tamanioajusteLocal > 0 ? info.tamanioajusteLocal : dato->tamanio;
    if (dato->datos == nullptr || tam <= 0 || dato->tamanio < tam || tam > kMaxTamAjustePR3) {
      AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, Nombre(info).c_str(), __LINE__, 0, info.IDTipoDatoLocal,
                         info.IDTipoDatoRemoto);
      dato->valido = 0;
      continue;
    }
    ranura.aj.assign(dato->datos, dato->datos + tam);
    ranura.prefijo = 0;
    ranura.tipo_local = info.IDTipoDatoLocal;
    ranura.tipo_remoto = info.IDTipoDatoRemoto;
    ranura.n_ajustes = 1;
    con_valor.back() = 1;
  }
  // A slot none of whose values went in holds nothing of the list (and
  // without bytes it would make the whole file unreadable): it is left out.
  std::size_t k = 0;
  for (std::size_t i = 0; i < ranuras.size(); ++i) {
    if (con_valor[i] == 0) continue;
    if (k != i) ranuras[k] = std::move(ranuras[i]);
    ++k;
  }
  ranuras.resize(k);

  const auto total = static_cast<int32_t>(ranuras.size());
  std::string texto;
  char linea[640];
  std::snprintf(linea, sizeof linea, "%5d # num items \r\n", total);
  texto += linea;
  texto += "\t# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]\r\n";
  TextoEstado(-1, total, "");
  const int paso = PasoProgreso(total);
  int32_t hechos = 0;
  for (AJUSTE_PR3_MEM& r : ranuras) {
    const auto tam = static_cast<int>(r.aj.size());
    if (comentarios) {
      // The name's width is counted in the file's own characters.
      // A name read from a Windows-1252 profile is already in the file's
      // form.
      const std::string acronimo =
          platform::IsValidUtf8(r.acronimo) ? platform::Utf8ToCp1252(r.acronimo) : r.acronimo;
      std::snprintf(linea, sizeof linea, "# %-30.512s, tl=%3d, tr=%3d, (%d)\r\n", acronimo.c_str(),
                    static_cast<int>(r.tipo_local), static_cast<int>(r.tipo_remoto), static_cast<int>(r.n_ajustes));
      texto += linea;
    }
    std::snprintf(linea, sizeof linea, " %3d, %d, %3d, %3d, %3d, %3d, ", static_cast<int>(r.n_conjunto),
                  static_cast<int>(r.ColumnaTabla()), static_cast<int>(r.n_grp), static_cast<int>(r.n_uni),
                  static_cast<int>(r.n_orden), tam);
    texto += linea;
    texto += BytesAHex(r.aj.data(), tam, false, ' ');
    texto += "\r\n";
    std::vector<uint8_t>().swap(r.aj);
    MuestraProgreso(++hechos, paso);
  }
  if (path == nullptr) {
    ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  if (!platform::ReplaceFileContents(path, texto)) {
    if (!MensajeSiSoloLectura(path, errno)) ASERCION_TEXTO(false, "fp != NULL");
    return false;
  }
  return true;
}

bool CProtocoloP30::LeeFicheroPR3(std::vector<AJUSTE_PR3_MEM>* ranuras, const char* path) {
  if (ranuras == nullptr) return false;
  ranuras->clear();
  CFlujoTexto f;
  if (path == nullptr || !f.Abre(path)) {
    MensajeBox(TraduceFormato("No se puede abrir el fichero de lectura:%s"), path != nullptr ? path : "");
    return false;
  }
  int linea = 1;
  int campo = 1;
  int32_t n = 0;
  if (!SaltaHastaDatoOAviso(f, linea, SALTO_INICIO_LINEA, campo) ||
      !LeeCampoEntero(f, n, 0, kMaxLineasPR3, linea, campo, MODO_NADA)) {
    return false;
  }
  TextoEstado(-1, n, "");
  const int paso = PasoProgreso(n);
  std::vector<AJUSTE_PR3_MEM> leidas;
  std::string hex;
  for (int32_t i = 0; i < n; ++i) {
    campo = 1;
    if (!SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, campo)) return false;
    AJUSTE_PR3_MEM r;
    int32_t columna = 0;
    int32_t tam = 0;
    if (!LeeCampoEntero(f, r.n_conjunto, 0, kMaxConjunto, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, columna, 0, kMaxColumnaTabla, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, r.n_grp, 0, kMaxGrupo, linea, campo, MODO_SEPARADOR) ||
        !LeeCampoEntero(f, r.n_uni, 0, kMaxUnidad, linea, campo, MODO_SEPARADOR)) {
      return false;
    }
    // Logic and configuration blocks (set 0) keep their block identifier,
    // whatever it is; the order of a setting lies in 0..255.
    const int campo_orden = campo;
    if (!LeeCampoEntero(f, r.n_orden, INT32_MIN, INT32_MAX, linea, campo, MODO_NADA)) return false;
    if (r.n_conjunto != 0) {
      int32_t orden = 0;
      // The same report as an integer field out of its bounds.
      if (!CogeEntero(std::to_string(r.n_orden).c_str(), orden, 0, kMaxOrden, 0, true)) {
        AvisoLineaCampo(linea, campo_orden);
        return false;
      }
    }
    if (!CogeSeparador(f, linea, campo) ||
        !LeeCampoEntero(f, tam, 1, kMaxTamAjustePR3, linea, campo, MODO_SEPARADOR)) {
      return false;
    }
    const int campo_hex = campo;
    if (!LeeCampoTexto(f, hex, kTamCampoHex, linea, campo, MODO_NADA)) return false;
    LimpiaCadena(static_cast<int>(hex.size() + 1), hex.data());
    hex.resize(std::strlen(hex.c_str()));
    if (hex.size() != 2 * static_cast<std::size_t>(tam)) {
      MensajeLineaCampoId(linea, campo_hex, IDS_TAM_TEXTO);
      return false;
    }
    if (const char malo = NoHexadecimal(hex); malo != 0) {
      MensajeBoxId(IDS_CARACTER_NO_ESPERADO, "LeeFicheroPR3", malo);
      AvisoLineaCampo(linea, campo_hex);
      return false;
    }
    if (r.n_conjunto == 0) {
      ASERCION_TEXTO(columna == 0, "ajuste_pr3_mem_aux.n_tabla == 0");
      ASERCION_TEXTO(r.n_grp == 0, "ajuste_pr3_mem_aux.n_grp == 0");
      ASERCION_TEXTO(r.n_uni == 0, "ajuste_pr3_mem_aux.n_uni == 0");
    }
    r.prefijo = columna > 0 ? 1 : 0;
    r.n_tabla = columna - r.prefijo;
    r.aj.resize(static_cast<std::size_t>(tam));
    HexABytes(hex.c_str(), r.aj.data(), tam);
    leidas.push_back(std::move(r));
    MuestraProgreso(i + 1, paso);
  }
  *ranuras = std::move(leidas);
  return true;
}

bool CProtocoloP30::LeeFicheroAjustes(CIdentificadorAjustes& lista, const char* path) {
  std::vector<AJUSTE_PR3_MEM> ranuras;
  if (!LeeFicheroPR3(&ranuras, path)) return false;
  const int32_t n = EnUso(lista);
  for (int32_t i = 0; i < n; ++i) {
    CDatoAjuste& dato = lista.DatosAjuste[i].Ajuste;
    dato.valido = 0;
    const AJUSTE_PR3 e = DameAjustePR3(NombreLista(lista, i).c_str());
    // Unknown names, states and orders have no slot (their records would
    // address set 0, the logic's).
    if (e.tabla == -1 || !SeEscribe(e.info.TipoAjuste)) continue;
    const int32_t columna = e.tabla + (e.prefijo != 0 ? 1 : 0);
    const auto r = std::find_if(ranuras.begin(), ranuras.end(), [&](const AJUSTE_PR3_MEM& x) {
      return x.n_conjunto == e.info.n_conjunto && x.ColumnaTabla() == columna && x.n_grp == e.info.n_grupo &&
             x.n_uni == e.info.n_unidad && x.n_orden == e.info.n_Orden;
    });
    if (r == ranuras.end()) continue;
    const auto tam = static_cast<int32_t>(r->aj.size());
    if (r->n_conjunto == 0) {
      dato.Libera();
      dato.Reserva(tam);
      if (dato.datos == nullptr) continue;
      std::memcpy(dato.datos, r->aj.data(), r->aj.size());
      dato.tipo = e.info.IDTipoDatoLocal;
      dato.valido = 1;
    } else {
      ExtraeAjustePR3(tam, r->aj.data(), e.info, &dato);
    }
  }
  return true;
}
