// Moving one setting's value between a received group image and a value
// buffer: the setting is found by walking the settings of its group in the
// set table, read or written by its device type, and converted between its
// device form and its local form.
//
// Every place inside an image is checked against the image's received length
// before it is touched: a setting, bit or word reaching past the image is
// refused with ERR_TAMANIO_TIPO_SUPERA_GRUPO, as is a moved bit outside the
// 32 bits of a bit-string value.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/colocacion_ajustes.h"
#include "protocol/conversiones.h"

namespace {

// Bits of a bit-string value, the room BITMOVE moves bits in.
constexpr int32_t kBitsValorBS = 32;
// The sets a KVE device sends with bits of absent channels cleared.
constexpr uint8_t kConjuntoCanalesKVE = 153;
constexpr uint8_t kConjuntoMascarasKVE = 152;
constexpr uint8_t kGrupoMascarasKVE = 9;

std::string Nombre(const DEF_AJUSTE& info) {
  return std::string(info.NombreAjuste, strnlen(info.NombreAjuste, sizeof info.NombreAjuste));
}

// Bytes of an image that may be read or written: its announced length, never
// past what the buffer holds.
int64_t LongitudImagen(const GRUPO_UNIDAD_CNJ& e) {
  const int64_t n = e.long_g_u < 0 ? 0 : e.long_g_u;
  return std::min<int64_t>(n, static_cast<int64_t>(e.imagen.size()));
}

bool BytesDentro(int64_t desde, int64_t n, int64_t longitud) {
  return desde >= 0 && n >= 0 && desde <= longitud && n <= longitud - desde;
}

bool BitDentro(int64_t bit, int64_t longitud) {
  return bit >= 0 && bit < longitud * 8;
}

void AnotaFueraDeImagen(const DEF_AJUSTE& info, int linea, int64_t inicio, int64_t longitud) {
  AnotaErrorP30Texto(ERR_TAMANIO_TIPO_SUPERA_GRUPO, Nombre(info).c_str(), linea, 0, static_cast<int>(inicio),
                     static_cast<int>(longitud));
}

// The (t, s) pairs of a BITMOVE text: its first field is skipped, the rest
// read two by two (a last unpaired number is ignored).
std::vector<std::pair<int64_t, int64_t>> ParesBitmove(const DEF_AJUSTE& info) {
  const std::string texto(info.Parametros, strnlen(info.Parametros, sizeof info.Parametros));
  std::vector<int64_t> numeros;
  std::size_t p = texto.find(',');
  while (p != std::string::npos) {
    const std::size_t inicio = p + 1;
    p = texto.find(',', inicio);
    const std::string campo = texto.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio);
    // A number out of range reads as the nearest 32-bit end: any such bit is
    // refused, and the sums of places cannot overflow.
    numeros.push_back(std::clamp<int64_t>(std::strtoll(campo.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
  }
  std::vector<std::pair<int64_t, int64_t>> pares;
  for (std::size_t i = 0; i + 1 < numeros.size(); i += 2) pares.emplace_back(numeros[i], numeros[i + 1]);
  return pares;
}

// The bit index of an event-enabling flag inside its setting: item L, bit H
// of the item's flags, after the 16-bit count and the item's 16-bit code.
int64_t BitCPiSuc(int32_t offset) {
  const auto L = static_cast<int8_t>(offset & 0xFF);
  const auto H = static_cast<int8_t>((offset >> 8) & 0xFF);
  return static_cast<int64_t>(L) * 48 + H + 32;
}

bool LocalDistintoCPiSuc(const DEF_AJUSTE& info) {
  return info.IDTipoDatoRemoto == ID_CPiSuc && info.IDTipoDatoLocal != ID_CPiSuc;
}

// The flag's bit index inside a setting of `tamanio` bytes; -1 when it lies
// before or past the setting, recorded as ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE
// (details: the index and the setting's bits).
int64_t BitCPiSucDentro(const DEF_AJUSTE& info, int64_t tamanio, int linea) {
  const int64_t b = BitCPiSuc(info.offset);
  if (b >= 0 && b < tamanio * 8) return b;
  AnotaErrorP30(ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, linea, 0, static_cast<int>(b), static_cast<int>(tamanio * 8));
  return -1;
}

// The bytes a plain setting occupies: the device size, or the size found in
// the image for a variable one.
int64_t BytesAjuste(const DEF_AJUSTE& info, int64_t tamanio) {
  return info.tamanioajusteRemoto == -1 ? tamanio : info.tamanioajusteRemoto;
}

void LimpiaBits(std::vector<uint8_t>& imagen, std::size_t desde, int primero, int ultimo) {
  for (int b = primero; b <= ultimo; ++b) {
    const std::size_t octeto = desde + static_cast<std::size_t>(b / 8);
    if (octeto < imagen.size()) EscribeBit(imagen.data() + desde, b, 0);
  }
}

}  // namespace

const GRUPO_PROCOME* GrupoDeAjuste(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, bool extraccion) {
  const int32_t ic = protocolo.BuscaConjunto(info.n_conjunto, true);
  if (ic < 0) {
    if (extraccion) MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("ncto=%d no se encuentra"), info.n_conjunto);
    return nullptr;
  }
  const int32_t ig = protocolo.BuscaGrupo(info.n_conjunto, info.n_grupo);
  if (ig < 0) {
    if (extraccion) {
      MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("ncto=%d ngrp=%d no se encuentra"), info.n_conjunto,
                          info.n_grupo);
    }
    return nullptr;
  }
  const GRUPO_PROCOME& grupo =
      protocolo.tablas().conjuntos.v[static_cast<std::size_t>(ic)].grupoUnidad[static_cast<std::size_t>(ig)];
  if (info.n_Orden < 0 || static_cast<std::size_t>(info.n_Orden) >= grupo.Ajuste.size()) {
    AnotaErrorP30Texto(ERR_AJUSTE_SIN_AJUSTE_PROCOME, Nombre(info).c_str(), __LINE__, 0, info.n_conjunto,
                       info.n_grupo);
    return nullptr;
  }
  return &grupo;
}

bool CProtocoloP30::UbicaAjuste(const GRUPO_UNIDAD_CNJ& e, const DEF_AJUSTE& info, bool extraccion,
                                int64_t* inicio, int64_t* tamanio) const {
  const GRUPO_PROCOME* g = GrupoDeAjuste(*this, info, extraccion);
  if (g == nullptr) return false;
  const GRUPO_PROCOME& grupo = *g;
  const int64_t longitud = LongitudImagen(e);
  const uint8_t* img = e.imagen.data();
  // The size of a setting: the set table's, or the count at the start of a
  // variable event-enabling list.
  auto medida = [&](const AJUSTE_PROCOME& a, int64_t desde, int64_t* t) {
    if (a.IDTipoDato == ID_CPiSuc && a.tamanio == -1) {
      if (!BytesDentro(desde, 2, longitud)) return false;
      const auto n = static_cast<int64_t>(img[desde] | (img[desde + 1] << 8));
      *t = n * 6 + 2;
      return true;
    }
    *t = a.tamanio;
    return a.tamanio >= 0;
  };
  int64_t desde = 0;
  for (int32_t k = 0; k < info.n_Orden; ++k) {
    int64_t t = 0;
    if (desde > longitud || !medida(grupo.Ajuste[static_cast<std::size_t>(k)], desde, &t)) {
      AnotaFueraDeImagen(info, __LINE__, desde, longitud);
      return false;
    }
    desde += t;
  }
  // A setting may start at the image's end: what it reads there is checked
  // by its type.
  int64_t propio = 0;
  if (desde > longitud) {
    AnotaFueraDeImagen(info, __LINE__, desde, longitud);
    return false;
  }
  if (!medida(grupo.Ajuste[static_cast<std::size_t>(info.n_Orden)], desde, &propio)) {
    AnotaFueraDeImagen(info, __LINE__, desde, longitud);
    return false;
  }
  *inicio = desde;
  *tamanio = propio;
  return true;
}

bool TomaValorImagen(const uint8_t* img, int64_t longitud, int64_t inicio, int64_t tamanio, const DEF_AJUSTE& info,
                     std::vector<uint8_t>* crudo) {
  const int64_t p = info.offset;
  auto fuera = [&](int linea) {
    AnotaFueraDeImagen(info, linea, inicio, longitud);
    return false;
  };
  switch (info.IDTipoDatoRemoto) {
    case ID_BSARRAY: {
      crudo->assign(4, 0);
      if (info.TipoConversion == BITMOVE) {
        for (const auto& [t, s] : ParesBitmove(info)) {
          const int64_t bit = inicio * 8 + p + s;
          if (t < 0 || t >= kBitsValorBS || !BitDentro(bit, longitud)) return fuera(__LINE__);
          EscribeBit(crudo->data(), static_cast<int>(t), DameBit(img, static_cast<int>(bit)));
        }
      } else {
        const int64_t bit = inicio * 8 + p;
        if (!BitDentro(bit, longitud)) return fuera(__LINE__);
        (*crudo)[0] = static_cast<uint8_t>(DameBit(img, static_cast<int>(bit)));
      }
      return true;
    }
    case ID_UI16ARRAY: {
      const int64_t desde = inicio + 2 * p;
      if (p < 0 || !BytesDentro(desde, 2, longitud)) return fuera(__LINE__);
      crudo->assign(img + desde, img + desde + 2);
      return true;
    }
    default: {
      if (LocalDistintoCPiSuc(info)) {
        const int64_t b = BitCPiSucDentro(info, tamanio, __LINE__);
        if (b < 0) return false;
        if (!BitDentro(inicio * 8 + b, longitud)) return fuera(__LINE__);
        crudo->assign(1, static_cast<uint8_t>(DameBit(img, static_cast<int>(inicio * 8 + b))));
        return true;
      }
      const int64_t n = BytesAjuste(info, tamanio);
      if (n <= 0 || !BytesDentro(inicio + p, n, longitud)) return fuera(__LINE__);
      crudo->assign(img + inicio + p, img + inicio + p + n);
      return true;
    }
  }
}

bool ValorLocal(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, std::vector<uint8_t>& crudo,
                CDatoAjuste* dato) {
  CDatoAjuste remoto;
  remoto.Apunta(crudo.data(), static_cast<int32_t>(crudo.size()), info.IDTipoDatoRemoto);
  bool ok = true;
  if (info.TipoConversion == CONV_NULL && info.IDTipoDatoLocal == info.IDTipoDatoRemoto) {
    const auto n = static_cast<int32_t>(crudo.size());
    if (info.IDTipoDatoRemoto == ID_OS8ASCII) {
      // A text ends within its local room, in its last byte when it fills it.
      const int32_t local = info.tamanioajusteLocal > 0 ? info.tamanioajusteLocal : n + 1;
      dato->Reserva(local);
      const int32_t k = std::min(n, local - 1);
      if (dato->datos != nullptr && k > 0) std::memcpy(dato->datos, crudo.data(), static_cast<std::size_t>(k));
    } else {
      dato->Reserva(n);
      if (dato->datos != nullptr) std::memcpy(dato->datos, crudo.data(), crudo.size());
    }
    ok = dato->datos != nullptr;
  } else if (info.TipoConversion == CONV_NULL) {
    ok = ConvertirRemoto2Local(dato, &remoto, info);
  } else {
    ok = fcnConversionRemoto2Local(info, dato, &remoto, NumeracionP30(protocolo));
  }
  dato->tipo = info.IDTipoDatoLocal;
  if (!ok) {
    AnotaErrorP30Texto(ERR_ERROR_REMOTO2LOCAL, Nombre(info).c_str(), __LINE__,
                       info.TipoConversion == CONV_NULL ? 0 : 1, info.IDTipoDatoLocal, info.IDTipoDatoRemoto);
    dato->valido = 0;
    return false;
  }
  return true;
}

bool CProtocoloP30::ExtraeAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato) {
  if (dato == nullptr) return false;
  if (info.n_conjunto != cnj.conjunto || dato->valido == 0) return false;
  // The old value goes: the buffer takes the local form.
  dato->Libera();
  dato->tipo = info.IDTipoDatoLocal;
  dato->tamanio = info.tamanioajusteLocal;
  const std::size_t entradas = std::min<std::size_t>(cnj.ngruposUnidad, cnj.grupoUnidad.size());
  const GRUPO_UNIDAD_CNJ* e = nullptr;
  for (std::size_t i = 0; i < entradas && e == nullptr; ++i) {
    const GRUPO_UNIDAD_CNJ& x = cnj.grupoUnidad[i];
    if (x.grupo == info.n_grupo && x.unidad == info.n_unidad) e = &x;
  }
  if (e == nullptr || e->recibido == 0) {
    dato->valido = 0;
    return false;
  }
  int64_t inicio = 0;
  int64_t tamanio = 0;
  std::vector<uint8_t> crudo;
  if (!UbicaAjuste(*e, info, true, &inicio, &tamanio) ||
      !TomaValorImagen(e->imagen.data(), LongitudImagen(*e), inicio, tamanio, info, &crudo)) {
    dato->valido = 0;
    return false;
  }
  if (!ValorLocal(*this, info, crudo, dato)) return false;
  // The local form takes any octet but 0 as 1: the device's octet is noted,
  // for a reader that must give back what the device holds.
  if (info.IDTipoDatoRemoto == ID_BOL && !crudo.empty() && crudo[0] > 1) {
    std::string nombre = Nombre(info);
    if (cnj.tabla > 0) nombre = "SG" + std::to_string(cnj.tabla - 1) + "\\" + nombre;
    LecturaAjustes().no_conservados[nombre] = crudo;
  }
  return true;
}

void CProtocoloP30::AjustaImagenKVE(uint8_t conjunto, GRUPO_UNIDAD_CNJ& e) const {
  if (m_handle_LD == nullptr || m_handle_LD->tipo_equipo != TIPO_KVE) return;
  // Channel settings the device model lacks go out cleared.
  auto falta = [&](const char* acro) {
    int32_t tipo = 0;
    return BuscaElemAgrAju(acro, m_handle_LD->p_grp_ajs, &tipo) == nullptr;
  };
  if (conjunto == kConjuntoCanalesKVE && e.grupo == 0 && e.unidad == 0) {
    if (falta("IAJSHABCANALANL9")) LimpiaBits(e.imagen, 0, 8, 15);
    if (falta("IAJSTIPOCANAL9")) LimpiaBits(e.imagen, 2, 8, 15);
  } else if (conjunto == kConjuntoMascarasKVE && e.grupo == kGrupoMascarasKVE && e.unidad == 0) {
    if (falta("IAJSMSKCH9")) {
      LimpiaBits(e.imagen, 7, 8, 15);
      LimpiaBits(e.imagen, 7, 24, 31);
      LimpiaBits(e.imagen, 7, 32, 63);
    }
  }
}

bool ValorLocalCompleto(const DEF_AJUSTE& info, CDatoAjuste* dato) {
  dato->tipo = info.IDTipoDatoLocal;
  // The value must hold its whole local form: a shorter one is not read past.
  // A text's local form ends in a terminator that never goes to the device:
  // its device characters are enough (a request-list slot holds just those).
  if (info.tamanioajusteLocal > 0) {
    const int32_t necesarios = info.IDTipoDatoLocal == ID_ASCII && info.tamanioajusteRemoto > 0
                                   ? std::min(info.tamanioajusteLocal, info.tamanioajusteRemoto)
                                   : info.tamanioajusteLocal;
    if (dato->datos == nullptr || dato->tamanio < necesarios) return false;
    dato->tamanio = std::min(dato->tamanio, info.tamanioajusteLocal);
  }
  return true;
}

bool ValorRemoto(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, CDatoAjuste* dato, CDatoAjuste* remoto) {
  bool ok = true;
  if (info.TipoConversion == CONV_NULL && info.IDTipoDatoLocal != info.IDTipoDatoRemoto) {
    ok = ConvertirLocal2Remoto(dato, remoto, info);
  } else if (info.TipoConversion == CONV_NULL) {
    if (info.tamanioajusteRemoto != -1) {
      const int32_t n = info.tamanioajusteRemoto + (info.IDTipoDatoLocal == ID_OS8ASCII ? 1 : 0);
      remoto->Reserva(n);
      remoto->tipo = info.IDTipoDatoRemoto;
      const int32_t origen = dato->datos == nullptr ? 0 : std::max(0, dato->tamanio);
      if (remoto->tamanio != origen && info.IDTipoDatoLocal != ID_OS8ASCII) {
        ASERCION_TEXTO(false,
                       "Datostemp.Ajuste.tamanio == DatosOrigen.Ajuste.tamanio || AjusteDeseado.IDTipoDatoLocal == 6");
        MensajeBox("Aj=%s, tam_1=%d, tam_2=%d", Nombre(info).c_str(), remoto->tamanio, origen);
      }
      const int32_t k = std::min(remoto->tamanio, origen);
      if (k > 0) std::memcpy(remoto->datos, dato->datos, static_cast<std::size_t>(k));
    } else {
      remoto->Apunta(dato->datos, dato->tamanio, info.IDTipoDatoRemoto);
    }
  } else {
    ok = fcnConversionLocal2Remoto(info, dato, remoto, NumeracionP30(protocolo));
  }
  dato->tipo = info.IDTipoDatoLocal;
  return ok;
}

bool EscribeValorImagen(uint8_t* img, int64_t longitud, int64_t inicio, int64_t tamanio, const DEF_AJUSTE& info,
                        const CDatoAjuste& remoto) {
  // The device value read as a zero-extended 32-bit string for the bit and
  // word types.
  uint8_t valor4[4] = {};
  const int32_t disponibles = remoto.datos == nullptr ? 0 : std::max(0, remoto.tamanio);
  if (disponibles > 0) std::memcpy(valor4, remoto.datos, static_cast<std::size_t>(std::min(4, disponibles)));
  const int64_t p = info.offset;
  auto fuera = [&](int linea) {
    AnotaFueraDeImagen(info, linea, inicio, longitud);
    return false;
  };
  switch (info.IDTipoDatoRemoto) {
    case ID_BSARRAY: {
      if (info.TipoConversion == BITMOVE) {
        const auto pares = ParesBitmove(info);
        // Every pair is checked before one bit is written.
        bool bien = true;
        for (const auto& [t, s] : pares) {
          bien = bien && t >= 0 && t < kBitsValorBS && BitDentro(inicio * 8 + p + s, longitud);
        }
        if (!bien) return fuera(__LINE__);
        for (const auto& [t, s] : pares) {
          EscribeBit(img, static_cast<int>(inicio * 8 + p + s), DameBit(valor4, static_cast<int>(t)));
        }
      } else {
        if (!BitDentro(inicio * 8 + p, longitud)) return fuera(__LINE__);
        EscribeBit(img, static_cast<int>(inicio * 8 + p), valor4[0] != 0 ? 1 : 0);
      }
      return true;
    }
    case ID_UI16ARRAY: {
      const int64_t desde = inicio + 2 * p;
      if (p < 0 || !BytesDentro(desde, 2, longitud)) return fuera(__LINE__);
      img[desde] = valor4[0];
      img[desde + 1] = valor4[1];
      return true;
    }
    default: {
      if (LocalDistintoCPiSuc(info)) {
        const int64_t b = BitCPiSucDentro(info, tamanio, __LINE__);
        if (b < 0) return false;
        if (!BitDentro(inicio * 8 + b, longitud)) return fuera(__LINE__);
        EscribeBit(img, static_cast<int>(inicio * 8 + b), valor4[0] != 0 ? 1 : 0);
        return true;
      }
      const int64_t n = BytesAjuste(info, tamanio);
      if (n <= 0 || !BytesDentro(inicio + p, n, longitud)) return fuera(__LINE__);
      // The value in a zero-filled room of the bytes it takes.
      std::vector<uint8_t> campo(static_cast<std::size_t>(n), 0);
      if (disponibles > 0) {
        std::memcpy(campo.data(), remoto.datos, static_cast<std::size_t>(std::min<int64_t>(n, disponibles)));
      }
      std::memcpy(img + inicio + p, campo.data(), campo.size());
      return true;
    }
  }
}

bool CProtocoloP30::ColocaAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato) {
  if (dato == nullptr) return false;
  if (info.n_conjunto != cnj.conjunto || dato->valido == 0) return false;
  auto falla_conversion = [&](int linea) {
    AnotaErrorP30Texto(ERR_ERROR_LOCAL2REMOTO, Nombre(info).c_str(), linea, info.TipoConversion == CONV_NULL ? 0 : 1,
                       info.IDTipoDatoLocal, info.IDTipoDatoRemoto);
    dato->valido = 0;
    return false;
  };
  if (!ValorLocalCompleto(info, dato)) return falla_conversion(__LINE__);
  CDatoAjuste remoto;
  if (!ValorRemoto(*this, info, dato, &remoto)) return falla_conversion(__LINE__);

  const std::size_t entradas = std::min<std::size_t>(cnj.ngruposUnidad, cnj.grupoUnidad.size());
  for (std::size_t i = 0; i < entradas; ++i) {
    GRUPO_UNIDAD_CNJ& e = cnj.grupoUnidad[i];
    if (e.grupo != info.n_grupo || e.unidad != info.n_unidad) continue;
    AjustaImagenKVE(cnj.conjunto, e);
    if (e.recibido == 0 || dato->valido == 0) continue;
    int64_t inicio = 0;
    int64_t tamanio = 0;
    if (!UbicaAjuste(e, info, false, &inicio, &tamanio) ||
        !EscribeValorImagen(e.imagen.data(), LongitudImagen(e), inicio, tamanio, info, remoto)) {
      dato->valido = 0;
    }
  }
  return dato->valido != 0;
}
