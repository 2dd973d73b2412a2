// The settings road of the protocol object: a list of named settings is sorted
// into one list per settings table (plus the logic and the state lists), each
// table is read or sent set by set in group images, and the values come back
// into the caller's list.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/Proco30s.h"
#include "comms/enlace_estados.h"
#include "comms/segmentos_cp30.h"
#include "comms/tramas_ft12.h"
#include "comms/libCP30.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/ProtocoloP30.h"

namespace {

// The answer estimate of a set request: its fixed part, the part of each
// group/unit, and its limits.
constexpr uint32_t kLongitudBaseConjunto = 11;
constexpr uint32_t kLongitudPorGrupo = 4;
constexpr uint32_t kMaximoRespuestaCorta = 250;
constexpr uint32_t kMaximoRespuestaLarga = 65536;

constexpr const char* kVacante = "VACANTE";

std::string_view NombreEn(const char* nombre, std::size_t room) {
  return nombre == nullptr ? std::string_view{} : std::string_view(nombre, strnlen(nombre, room));
}

std::string_view NombreLista(CIdentificadorAjustes& lista, int32_t i) {
  return NombreEn(lista.Nombre(i), CIdentificadorAjustes::kTamNombre);
}

std::string_view NombreRegistro(const DEF_AJUSTE& d) {
  return NombreEn(d.NombreAjuste, sizeof d.NombreAjuste);
}

int32_t EnUso(const CIdentificadorAjustes& lista) {
  if (lista.DatosAjuste == nullptr || lista.nombreAjuste == nullptr) return 0;
  return std::max(0, std::min(lista.numeroajustes, lista.capacidad));
}

bool EsLogica(int32_t tipo) {
  return tipo == claves_p30::TPAJLOGICA || tipo == claves_p30::TPAJLOGICACONAVISO;
}

bool EsEstado(int32_t tipo) {
  return tipo == claves_p30::TPESNORMAL || tipo == claves_p30::TPESTABLA;
}

// The table prefix "SG<k>\" of a name, read as the pattern "SG%d\%n" reads
// it: blanks and a sign may come before the digits. Its length and table on
// success; a number out of the int range reads as the nearest end.
bool LeePrefijoTabla(std::string_view nombre, int32_t* tabla, std::size_t* longitud) {
  if (nombre.size() < 2 || nombre[0] != 'S' || nombre[1] != 'G') return false;
  std::size_t i = 2;
  while (i < nombre.size() && std::isspace(static_cast<unsigned char>(nombre[i])) != 0) ++i;
  bool negativo = false;
  if (i < nombre.size() && (nombre[i] == '+' || nombre[i] == '-')) negativo = nombre[i++] == '-';
  const std::size_t digitos = i;
  int64_t k = 0;
  while (i < nombre.size() && std::isdigit(static_cast<unsigned char>(nombre[i])) != 0) {
    k = std::min<int64_t>(k * 10 + (nombre[i] - '0'), int64_t{1} << 32);
    ++i;
  }
  if (i == digitos || i >= nombre.size() || nombre[i] != '\\') return false;
  k = negativo ? -k : k;
  *tabla = static_cast<int32_t>(std::clamp<int64_t>(k, INT32_MIN, INT32_MAX));
  *longitud = i + 1;
  return true;
}

// Trace and error texts of the set requests.
std::string TextoPeticion(const CNJAJS& cnj) {
  std::string t;
  char linea[96];
  std::snprintf(linea, sizeof linea, "PideConjuntoAjustesCP30_A067, c=%d, t=%d, log_todos_g_u_s=%d", cnj.conjunto,
                cnj.tabla, static_cast<int>(cnj.log_todos_g_u_s));
  t = linea;
  for (int i = 0; i < cnj.ngruposUnidad && static_cast<std::size_t>(i) < cnj.grupoUnidad.size(); ++i) {
    const GRUPO_UNIDAD_CNJ& e = cnj.grupoUnidad[static_cast<std::size_t>(i)];
    std::snprintf(linea, sizeof linea, "(g=%d,u=%d)", e.grupo, e.unidad);
    t += linea;
  }
  return t;
}

// The send's record of one table; null when the send does not list it.
ENVIO_TABLAS_AJUSTES::Tabla* TablaEnvio(uint8_t tabla) {
  for (ENVIO_TABLAS_AJUSTES::Tabla& t : EnvioTablasAjustes().tablas) {
    if (t.tabla == tabla) return &t;
  }
  return nullptr;
}

// The first failure of a send: the reason the result gives, and what the
// table now holds (some of its sets may have taken their values already).
void AnotaFalloEnvio(uint8_t tabla, uint8_t fallo, int32_t codigo, bool alguno_cambiado, bool desconocido) {
  ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  if (envio.fallo == FALLO_ENVIO_NINGUNO) {
    envio.fallo = fallo;
    envio.codigo = codigo;
    envio.tabla_fallo = tabla;
  }
  if (ENVIO_TABLAS_AJUSTES::Tabla* t = TablaEnvio(tabla)) {
    t->estado = desconocido ? TABLA_DESCONOCIDA : alguno_cambiado ? TABLA_PARCIAL : TABLA_SIN_CAMBIO;
  }
}

// The protocol's last error as the reason.
void AnotaFalloProtocolo(uint8_t tabla, bool alguno_cambiado, bool desconocido) {
  const ERROR_P30* e = ObtenErrorP30();
  AnotaFalloEnvio(tabla, FALLO_ENVIO_OTRO, e != nullptr ? static_cast<int32_t>(e->codigo) : 0, alguno_cambiado,
                  desconocido);
}

// The link's failure, or the protocol's when the link had none.
void AnotaFalloEnlace(uint8_t tabla, bool alguno_cambiado, bool desconocido) {
  const uint16_t enlace = ErrorEnlace();
  if (enlace != ERR_ENLACE_OK) {
    AnotaFalloEnvio(tabla, FALLO_ENVIO_ENLACE, enlace, alguno_cambiado, desconocido);
  } else {
    AnotaFalloProtocolo(tabla, alguno_cambiado, desconocido);
  }
}

}  // namespace

bool CProtocoloP30::LeeAjustes(uint8_t dir, CIdentificadorAjustes& identificador) {
  AmbitoTraza ambito("CProtocoloP30::LeeAjustes");
  return PeticionAjustes(dir, identificador, kModoLectura, nullptr);
}

bool CProtocoloP30::EnviaAjustes(uint8_t dir, CIdentificadorAjustes& identificador, const char* texto_estado) {
  return PeticionAjustes(dir, identificador, kModoEnvio, texto_estado);
}

bool CProtocoloP30::PeticionAjustes(uint8_t dir, CIdentificadorAjustes& identificador, int modo,
                                    const char* texto_estado) {
  ASERCION_TEXTO(m_handle_LD != nullptr, "m_handle_LD!=NULL");
  if (m_handle_LD == nullptr) return false;
  const int32_t n_tablas = std::clamp<int32_t>(m_handle_LD->n_tablas, 0, 32);
  TrazaPrintf("m_handle_LD->n_tablas=%d", m_handle_LD->n_tablas);
  const int32_t lista_logica = n_tablas + 1;
  const int32_t lista_estados = n_tablas + 2;
  const int32_t n_listas = n_tablas + 3;
  const bool lectura = modo == kModoLectura;

  // Each name goes to its list; the lists are sized by what they get.
  struct Clasificado {
    int32_t lista;
    int32_t origen;
    std::string acronimo;
  };
  std::vector<Clasificado> clasificados;
  const int32_t n = EnUso(identificador);
  clasificados.reserve(static_cast<std::size_t>(n));
  bool todos_encontrados = true;
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view nombre = NombreLista(identificador, i);
    CDatoAjuste& dato = identificador.DatosAjuste[i].Ajuste;
    int32_t lista = 0;
    std::string_view acronimo = nombre;
    int32_t k = 0;
    std::size_t pos = 0;
    if (LeePrefijoTabla(nombre, &k, &pos)) {
      const bool tabla_valida = k >= 0 && k < n_tablas;
      ASERCION_TEXTO(tabla_valida,
                     "n_tabla_extraida_de_acronimo>=0 && n_tabla_extraida_de_acronimo<m_handle_LD->n_tablas");
      ASERCION_TEXTO(pos == 4 || pos == 5, "pos==4 || pos==5");
      // A table the device does not have has no list; a prefix written
      // otherwise than "SG<k>\" would never get its value back.
      const std::string canonico = "SG" + std::to_string(k) + "\\";
      if (!tabla_valida || nombre.substr(0, pos) != canonico) {
        const std::string texto(nombre);
        AnotaErrorP30Texto(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, texto.c_str(), __LINE__);
        dato.valido = 0;
        todos_encontrados = false;
        continue;
      }
      lista = k + 1;
      acronimo = nombre.substr(pos);
    }
    if (acronimo == kVacante) {
      dato.valido = 0;
      continue;
    }
    const std::string acro(acronimo);
    DEF_AJUSTE info;
    if (!GetAjusteInfo(acro.c_str(), &info, __FILE__, __LINE__)) {
      dato.valido = 0;
      todos_encontrados = false;
      continue;
    }
    if (EsLogica(info.TipoAjuste)) lista = lista_logica;
    if (EsEstado(info.TipoAjuste)) lista = lista_estados;
    ASERCION_TEXTO(lista >= 0 && lista < n_listas, "numtabla>=0 && numtabla<n_tablas");
    clasificados.push_back({lista, i, acro});
  }

  std::unique_ptr<CIdentificadorAjustes[]> listas(new CIdentificadorAjustes[static_cast<std::size_t>(n_listas)]);
  std::vector<int32_t> cuentas(static_cast<std::size_t>(n_listas), 0);
  for (const Clasificado& c : clasificados) ++cuentas[static_cast<std::size_t>(c.lista)];
  for (int32_t j = 0; j < n_listas; ++j) {
    if (cuentas[static_cast<std::size_t>(j)] > 0) listas[j].Inicializa(cuentas[static_cast<std::size_t>(j)]);
  }
  for (const Clasificado& c : clasificados) {
    CIdentificadorAjustes& l = listas[c.lista];
    if (l.numeroajustes >= l.capacidad) continue;
    const int32_t j = l.numeroajustes++;
    std::snprintf(l.Nombre(j), CIdentificadorAjustes::kTamNombre, "%s", c.acronimo.c_str());
    const CDatoAjuste& origen = identificador.DatosAjuste[c.origen].Ajuste;
    CDatoAjuste& d = l.DatosAjuste[j].Ajuste;
    if (origen.tamanio > 0 && origen.datos != nullptr) {
      d.Reserva(origen.tamanio, false);  // filled whole from the request
      if (d.datos != nullptr) std::memcpy(d.datos, origen.datos, static_cast<std::size_t>(origen.tamanio));
    } else if (!lectura) {
      d.Apunta(origen.datos, origen.tamanio, origen.tipo);
    } else {
      d.Libera();
      d.tamanio = origen.tamanio;
    }
    d.tipo = origen.tipo;
    d.valido = 1;
  }

  // Progress: every entry but the states; a model whose logic goes in two
  // steps counts its logic twice.
  int32_t total = 0;
  for (int32_t j = 0; j < n_listas; ++j) {
    if (j != lista_estados) total += EnUso(listas[j]);
  }
  if (m_handle_LD->tipo_equipo == TIPO_XUM && p_par_eq_ != nullptr) {
    const char* m = p_par_eq_->identificador;
    if (strnlen(m, sizeof p_par_eq_->identificador) >= 16 && m[14] == '0' && (m[15] == 'B' || m[15] == 'C')) {
      total += EnUso(listas[lista_logica]);
    }
  }
  if (total != 0 && total != 1) {
    BorraTextoEstado();
    const char* texto = lectura ? Traduce("Pet.ajustes")
                                : (texto_estado != nullptr ? texto_estado : Traduce("Env.ajustes"));
    const std::string copia = texto != nullptr ? texto : "";
    TextoEstado(-1, total, copia.c_str());
  }

  std::vector<uint8_t> fallida(static_cast<std::size_t>(n_listas), 0);
  int32_t hechos = 0;
  // A send stops at its first failed table: what follows it is not sent, so
  // the device holds no more than the record says.
  bool parada = false;
  if (!lectura) {
    EnvioTablasAjustes() = {};
    for (int32_t i = 0; i <= n_tablas; ++i) {
      if (EnUso(listas[i]) > 0) EnvioTablasAjustes().tablas.push_back({static_cast<uint8_t>(i), TABLA_SIN_CAMBIO});
    }
  }
  for (int32_t i = 0; i <= n_tablas && !parada; ++i) {
    CIdentificadorAjustes& l = listas[i];
    if (EnUso(l) == 0) continue;
    TrazaPrintf("tabla[ind_tabla].numeroajustes=%d", l.numeroajustes);
    if (!TransfiereConjuntoAjustes(dir, static_cast<uint8_t>(i), l, modo, hechos)) {
      fallida[static_cast<std::size_t>(i)] = 1;
      if (!lectura) {
        parada = true;
        TrazaPrintf("Envio de ajustes detenido en la tabla %d", i);
      } else if (LecturaAjustes().hasta_tabla_perdida && TablaPerdidaEnLinea(LecturaAjustes().fallo_enlace[i])) {
        parada = true;
        TrazaPrintf("Lectura de ajustes detenida en la tabla %d: la línea la perdió", i);
      }
    }
    hechos += l.numeroajustes;
    if (total != 1) TextoEstado(hechos, -1, "");
  }
  if (parada) {
    // Nothing after the failed table goes: the logic and the states neither.
  } else if (EnUso(listas[lista_logica]) > 0) {
    TrazaPrintf("tabla[%d].numeroajustes=%d", lista_logica, listas[lista_logica].numeroajustes);
    if (!GestionarPeticionLogicas(dir, listas[lista_logica], modo, &hechos)) {
      fallida[static_cast<std::size_t>(lista_logica)] = 1;
    }
  }
  if (!parada && EnUso(listas[lista_estados]) > 0) {
    TrazaPrintf("tabla[%d].numeroajustes=%d", lista_estados, listas[lista_estados].numeroajustes);
    if (!PideEstados(dir, listas[lista_estados], modo)) fallida[static_cast<std::size_t>(lista_estados)] = 1;
  }

  // Copy back: every list entry to the first request entry of its full name.
  std::unordered_map<std::string_view, std::vector<int32_t>> por_nombre;
  por_nombre.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) por_nombre[NombreLista(identificador, i)].push_back(i);
  std::vector<uint8_t> copia;
  std::unordered_set<std::string_view> vistos;
  for (int32_t j = 0; j < n_listas; ++j) {
    CIdentificadorAjustes& l = listas[j];
    vistos.clear();
    for (int32_t e = 0; e < EnUso(l); ++e) {
      const std::string_view acro = NombreLista(l, e);
      // A repeated name was transferred once, into its first entry: the
      // later ones carry nothing that may replace what the first delivered.
      if (!vistos.insert(acro).second) continue;
      std::string completo;
      if (j == 0 || j >= lista_logica) {
        completo = std::string(acro);
      } else {
        char prefijo[16];
        std::snprintf(prefijo, sizeof prefijo, "SG%d\\", j - 1);
        completo = prefijo + std::string(acro);
      }
      const auto it = por_nombre.find(completo);
      if (it == por_nombre.end()) continue;
      CDatoAjuste& origen = l.DatosAjuste[e].Ajuste;
      // Octets the list entry owns are handed over as they are. Otherwise it
      // may point at the request's own bytes: the value is copied before the
      // request entry is reset.
      const bool con_datos = origen.datos != nullptr;
      const bool propios = con_datos && origen.propio == 1 && origen.tamanio > 0;
      copia.clear();
      if (con_datos && !propios && origen.tamanio > 0) copia.assign(origen.datos, origen.datos + origen.tamanio);
      for (int32_t r : it->second) {
        CDatoAjuste& destino = identificador.DatosAjuste[r].Ajuste;
        destino.Reinicia();
        destino.tipo = origen.tipo;
        destino.tamanio = origen.tamanio;
        destino.valido = origen.valido;
        if (destino.valido == 0) continue;
        if (origen.tamanio <= 0) {
          if (j != lista_logica) destino.valido = 0;
          continue;
        }
        if (!con_datos) {
          destino.valido = 0;
          const std::string texto(NombreLista(identificador, r));
          AnotaErrorP30Texto(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, texto.c_str(), __LINE__);
          continue;
        }
        if (propios) {
          destino.datos = origen.datos;
          destino.propio = 1;
          origen.datos = nullptr;
          origen.propio = 0;
        } else {
          destino.Reserva(origen.tamanio, false);  // filled whole from the copy below
          ASERCION_TEXTO(destino.datos != nullptr, "identificador.DatosAjuste[ind_aju_total].Ajuste.datos != NULL");
          if (destino.datos != nullptr) std::memcpy(destino.datos, copia.data(), copia.size());
        }
        destino.tipo = origen.tipo;
        destino.valido = origen.valido;
        break;
      }
    }
  }
  const bool ninguna_fallida = std::none_of(fallida.begin(), fallida.end(), [](uint8_t f) { return f != 0; });
  return ninguna_fallida && todos_encontrados;
}

uint32_t CProtocoloP30::MaximoRespuestaConjunto() const {
  if (m_handle_LD != nullptr && (m_handle_LD->tipo_equipo == TIPO_SEF || m_handle_LD->tipo_equipo == TIPO_XUM)) {
    return kMaximoRespuestaCorta;
  }
  return kMaximoRespuestaLarga;
}

bool CProtocoloP30::TransfiereConjuntoAjustes(uint8_t dir, uint8_t tabla, CIdentificadorAjustes& lista, int modo,
                                              int32_t hechos) {
  (void)dir;  // the device entry carries the address
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  const bool envio = modo == kModoEnvio;
  const int32_t n = EnUso(lista);
  bool resultado = true;
  for (int32_t i = 0; i < n; ++i) lista.DatosAjuste[i].Ajuste.valido = 1;
  if (!MarcaAjustesPedidos(lista)) resultado = false;

  std::vector<DEF_AJUSTE>& ajustes = tablas_.Ajustesequipo.v;
  // The first list entry of each name.
  std::unordered_map<std::string_view, int32_t> primera;
  primera.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) primera.emplace(NombreLista(lista, i), i);

  // The wanted settings by set and, within a set, by group and unit in the
  // order of their first setting. Settings of one group and unit fare alike
  // in a pass (asked together, or left together while the answer is full),
  // so a pass walks the group/unit pairs left in its set, not the settings.
  auto pendiente = [](const DEF_AJUSTE& d) { return d.ajuste_pedido != 0 && d.PeticionAjusteCursada == 0; };
  struct ParPendiente {
    std::vector<std::size_t> registros;  // in table order
  };
  std::vector<std::size_t> deseados;
  std::vector<std::vector<ParPendiente>> pares_por_conjunto(256);
  {
    std::unordered_map<uint32_t, std::size_t> indice_par;
    for (std::size_t r = 0; r < ajustes.size(); ++r) {
      const DEF_AJUSTE& d = ajustes[r];
      if (d.ajuste_pedido == 0) continue;
      deseados.push_back(r);
      const uint32_t clave = (uint32_t{d.n_conjunto} << 16) | (uint32_t{d.n_grupo} << 8) | d.n_unidad;
      std::vector<ParPendiente>& pares = pares_por_conjunto[d.n_conjunto];
      const auto [it, nuevo] = indice_par.emplace(clave, pares.size());
      if (nuevo) pares.emplace_back();
      pares[it->second].registros.push_back(r);
    }
  }
  // In a send, the list entries by the set of their setting.
  std::vector<std::vector<int32_t>> envio_por_conjunto;
  std::vector<int32_t> registro_de_entrada;
  bool desconocidos_anotados = false;
  if (envio) {
    envio_por_conjunto.resize(256);
    registro_de_entrada.assign(static_cast<std::size_t>(n), -1);
    for (int32_t i = 0; i < n; ++i) {
      const auto it = indice_nombres_.find(std::string(NombreLista(lista, i)));
      if (it == indice_nombres_.end() || it->second.first != 0) continue;
      registro_de_entrada[static_cast<std::size_t>(i)] = it->second.second;
      envio_por_conjunto[ajustes[static_cast<std::size_t>(it->second.second)].n_conjunto].push_back(i);
    }
  }

  std::size_t cursor = 0;
  int32_t contados = 0;
  bool alguno_cambiado = false;
  // Each pass asks at least the first pending setting, so there are never
  // more passes than wanted settings.
  for (std::size_t pasada = 0; pasada <= deseados.size(); ++pasada) {
    while (cursor < deseados.size() && !pendiente(ajustes[deseados[cursor]])) ++cursor;
    if (cursor == deseados.size()) break;
    const uint8_t conjunto = ajustes[deseados[cursor]].n_conjunto;

    CNJAJS cnj;
    cnj.tabla = tabla;
    cnj.conjunto = conjunto;
    cnj.log_todos_g_u_s = kLongitudBaseConjunto;
    cnj.max_log_todos_g_u_s = MaximoRespuestaConjunto();
    cnj.ngruposUnidad = 0;
    const int32_t ic = BuscaConjunto(conjunto, false);
    std::size_t previstas = 0;
    if (ic >= 0) {
      for (const GRUPO_PROCOME& g : tablas_.conjuntos.v[static_cast<std::size_t>(ic)].grupoUnidad) {
        if (g.marca != 0 && g.n_unidades > 0) previstas += static_cast<std::size_t>(g.n_unidades);
      }
    }
    cnj.grupoUnidad.resize(std::min<std::size_t>(previstas, MAX_PARES_PETICION_CONJUNTO));

    std::vector<std::size_t> en_pasada;
    std::vector<ParPendiente>& pares = pares_por_conjunto[conjunto];
    std::vector<ParPendiente> restantes;
    for (ParPendiente& par : pares) {
      DEF_AJUSTE& primero = ajustes[par.registros.front()];
      bool pedido = EstaGrupoUnidadPedido(cnj, primero);
      if (pedido) {
        primero.PeticionAjusteCursada = 1;
      } else {
        pedido = AnadeGrupoUnidad(&cnj, primero);
      }
      // A pair the set table cannot place at all is given up, never asked.
      if (!pedido && cnj.ngruposUnidad == 0) {
        for (std::size_t r : par.registros) ajustes[r].PeticionAjusteCursada = 1;
        continue;
      }
      if (!pedido) {
        restantes.push_back(std::move(par));
        continue;
      }
      for (std::size_t r : par.registros) {
        ajustes[r].PeticionAjusteCursada = 1;
        en_pasada.push_back(r);
      }
    }
    pares = std::move(restantes);
    if (cnj.ngruposUnidad == 0) continue;
    std::sort(en_pasada.begin(), en_pasada.end());
    contados += static_cast<int32_t>(en_pasada.size());

    char texto_error[64];
    std::snprintf(texto_error, sizeof texto_error, "tbl=%d, cto=%d, grp=%d", tabla, conjunto,
                  cnj.grupoUnidad[0].grupo);
    TextoEstado(hechos + contados, -1, "");
    TrazaPrintf("%s", TextoPeticion(cnj).c_str());
    int time_out = 0;
    if (!PideConjuntoAjustesCP30_A067(p_sesion_, p_par_eq_, &cnj, &time_out)) {
      if (time_out != 0) {
        AnotaErrorP30(ERR_NOCONEXION, __LINE__);
      } else {
        const int linea = __LINE__;
        AnotaErrorP30Texto(ERR_PETICION_CONJUNTO_AJUSTES, texto_error, linea, 0, conjunto, cnj.ngruposUnidad);
        ERROR_P30* e = ObtenErrorP30();
        std::snprintf(e->texto, sizeof e->texto, "%s,  (Lin=%d)", texto_error, linea);
      }
      if (envio) {
        AnotaFalloEnlace(tabla, alguno_cambiado, false);
      } else {
        AnotaFalloEnlaceLectura();
        uint16_t& fallo = LecturaAjustes().fallo_enlace[tabla];
        if (fallo == ERR_ENLACE_OK) fallo = ErrorEnlace();
      }
      return false;
    }

    if (!envio) {
      // Answered without the groups asked: the device refused those values.
      const std::size_t pedidos = std::min<std::size_t>(cnj.ngruposUnidad, cnj.grupoUnidad.size());
      for (std::size_t g = 0; g < pedidos; ++g) {
        if (cnj.grupoUnidad[g].recibido == 0) LecturaAjustes().rechazada[tabla] = 1;
      }
    }
    if (envio) {
      if (!desconocidos_anotados) {
        // A name of no item: reported once for the whole list.
        desconocidos_anotados = true;
        for (int32_t i = 0; i < n; ++i) {
          const std::string nombre(NombreLista(lista, i));
          if (indice_nombres_.count(nombre) != 0) continue;
          GetAjusteInfo(nombre.c_str(), nullptr, __FILE__, __LINE__);
          AnotaErrorP30(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, __LINE__);
          lista.DatosAjuste[i].Ajuste.valido = 0;
          resultado = false;
        }
      }
      // A set read answered without the groups asked has no image to place
      // the values in: sent so, the set would carry nothing the device
      // holds. The device did not give what was asked; nothing goes.
      const std::size_t pedidos = std::min<std::size_t>(cnj.ngruposUnidad, cnj.grupoUnidad.size());
      for (std::size_t g = 0; g < pedidos; ++g) {
        if (cnj.grupoUnidad[g].recibido != 0) continue;
        TrazaPrintf("El conjunto %d de la tabla %d llega sin el grupo %d", conjunto, tabla, cnj.grupoUnidad[g].grupo);
        AnotaFalloEnvio(tabla, FALLO_ENVIO_ENLACE, ERRNACK, alguno_cambiado, false);
        return false;
      }
      bool colocados = true;
      for (int32_t i : envio_por_conjunto[conjunto]) {
        const DEF_AJUSTE& d = ajustes[static_cast<std::size_t>(registro_de_entrada[static_cast<std::size_t>(i)])];
        if (d.ajuste_pedido == 0 || d.TipoAjuste != claves_p30::TPAJNORMAL || d.n_conjunto != conjunto) continue;
        CDatoAjuste& dato = lista.DatosAjuste[i].Ajuste;
        if (!ColocaAjuste(cnj, d, &dato)) {
          dato.valido = 0;
          resultado = false;
          colocados = false;
        }
      }
      // A set missing one of its values would go with the device's old one
      // in its place: it is not sent.
      if (!colocados) {
        AnotaFalloProtocolo(tabla, alguno_cambiado, false);
        return false;
      }
      TrazaPrintf("EnviaConjuntoAjustesCP30_A065,c=%d,t=%d", conjunto, tabla);
      int too = 0;
      if (!EnviaConjuntoAjustesCP30_A065(p_sesion_, p_par_eq_, cnj, &too, cfg_por_senales())) {
        // The device's refusal is told apart from a lost link by the link,
        // not by the code: a device may refuse with TOO 1 too. Either way no
        // change order follows, so the device keeps the set's old values.
        if (OcupadoPorFallo(ErrorEnlace())) {
          AnotaFalloEnvio(tabla, FALLO_ENVIO_OCUPADO, ERRBUSY, alguno_cambiado, false);
        } else if (ErrorEnlace() != ERR_ENLACE_OK) {
          AnotaErrorP30(ERR_NOCONEXION, __LINE__, 0, conjunto, tabla);
          AnotaFalloEnlace(tabla, alguno_cambiado, false);
        } else if (too != 0) {
          AnotaErrorP30Texto(too, "EnviaConjuntoAjustesCP30_A065", __LINE__, 0, conjunto, tabla);
          AnotaFalloEnvio(tabla, FALLO_ENVIO_TOO, too, alguno_cambiado, false);
        } else {
          AnotaFalloEnlace(tabla, alguno_cambiado, false);
        }
        return false;
      }
      TrazaPrintf("EnviaOrdenCambioAjustes_A120,c=%d,t=%d", conjunto, tabla);
      int codigo = 0;
      const uint16_t r = EnviaOrdenCambioAjustes_A120(p_sesion_, p_par_eq_, &codigo);
      if (codigo != 0) AnotaErrorP30Texto(codigo, "EnviaOrdenCambioAjustes_A120", __LINE__, 0, conjunto, tabla);
      if (r != 0) {
        // Refused, or refused busy: the device keeps the set's old values.
        // No answer: the order may have been taken or not.
        if (OcupadoPorFallo(ErrorEnlace())) {
          AnotaFalloEnvio(tabla, FALLO_ENVIO_OCUPADO, ERRBUSY, alguno_cambiado, false);
        } else if (ErrorEnlace() != ERR_ENLACE_OK) {
          AnotaFalloEnlace(tabla, alguno_cambiado, true);
        } else {
          AnotaFalloEnvio(tabla, FALLO_ENVIO_CIN, r, alguno_cambiado, false);
        }
        return false;
      }
      alguno_cambiado = true;
      if (ENVIO_TABLAS_AJUSTES::Tabla* t = TablaEnvio(tabla)) t->estado = TABLA_NUEVA;
    }

    // The values of what this pass asked, read back after a send.
    for (std::size_t r : en_pasada) {
      DEF_AJUSTE& d = ajustes[r];
      if (d.ajuste_pedido == 0 || d.TipoAjuste != claves_p30::TPAJNORMAL || d.n_conjunto != conjunto) continue;
      const auto it = primera.find(NombreRegistro(d));
      if (it == primera.end()) continue;
      CDatoAjuste& dato = lista.DatosAjuste[it->second].Ajuste;
      if (!ExtraeAjuste(cnj, d, &dato)) {
        dato.valido = 0;
        const std::string texto(NombreLista(lista, it->second));
        AnotaErrorP30Texto(ERR_EXTRACCION_AJUSTE, texto.c_str(), __LINE__);
        resultado = false;
      }
      d.ajuste_pedido = 0;
    }
    ASERCION_TEXTO(cnj.ngruposUnidad > 0, "Conjuntoajuste.ngruposUnidad > 0");
    ASERCION_TEXTO(!cnj.grupoUnidad.empty(), "Conjuntoajuste.grupoUnidad != NULL");
  }

  for (std::size_t r : deseados) {
    if (ajustes[r].ajuste_pedido == 0) continue;
    AnotaErrorP30(ERR_NO_SE_PUEDEN_RECIBIR_TODOS_LOS_AJUSTES, __LINE__);
    resultado = false;
  }
  // A setting of the table that could not be sent at all: the send stops
  // here all the same, and says why.
  if (envio && !resultado && EnvioTablasAjustes().fallo == FALLO_ENVIO_NINGUNO) {
    AnotaFalloProtocolo(tabla, alguno_cambiado, false);
  }
  return resultado;
}

bool CProtocoloP30::BuscaEstadoBit(int32_t clave, DEF_AJUSTE* info) const {
  for (const DEF_AJUSTE& d : tablas_.Estadosequipo.v) {
    if (d.IDTipoDatoLocal == ID_BIT && d.offset == clave) {
      if (info != nullptr) *info = d;
      return true;
    }
  }
  return false;
}

void CProtocoloP30::FijaAjusteInfo(int32_t tamanio, const char* nombre) {
  const auto it = indice_nombres_.find(nombre != nullptr ? nombre : "");
  if (it == indice_nombres_.end() || it->second.first != 0) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    AsercionFallida(__FILE__, __LINE__, "p_ajusteinfo != NULL");
    return;
  }
  DEF_AJUSTE& d = tablas_.Ajustesequipo.v[static_cast<std::size_t>(it->second.second)];
  d.tamanioajusteRemoto = tamanio;
  d.tamanioajusteLocal = tamanio;
}

int32_t CProtocoloP30::BuscaConjunto(int32_t n_conjunto, bool informa) const {
  const std::vector<CONJUNTO_PROCOME>& c = tablas_.conjuntos.v;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i].n_conjunto == n_conjunto) return static_cast<int32_t>(i);
  }
  if (informa) MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("Cto %d no encontrado"), n_conjunto);
  return -1;
}

int32_t CProtocoloP30::BuscaGrupo(int32_t n_conjunto, int32_t n_grupo) const {
  const int32_t ic = BuscaConjunto(n_conjunto, false);
  if (ic >= 0) {
    const CONJUNTO_PROCOME& c = tablas_.conjuntos.v[static_cast<std::size_t>(ic)];
    const std::vector<GRUPO_PROCOME>& g = c.grupoUnidad;
    if (n_grupo >= 0 && static_cast<std::size_t>(n_grupo) < c.primer_grupo.size()) {
      const int32_t i = c.primer_grupo[static_cast<std::size_t>(n_grupo)];
      if (i >= 0 && static_cast<std::size_t>(i) < g.size() && g[static_cast<std::size_t>(i)].n_grupo == n_grupo) return i;
    }
    for (std::size_t i = 0; i < g.size(); ++i) {
      if (g[i].n_grupo == n_grupo) return static_cast<int32_t>(i);
    }
  }
  MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("Cto %d, Grp %d no encontrado"), n_conjunto, n_grupo);
  return -1;
}

bool CProtocoloP30::MarcaAjuste(int32_t n_conjunto, int32_t n_grupo, int32_t n_orden) {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  char texto[64];
  const int32_t ic = BuscaConjunto(n_conjunto, true);
  const int32_t ig = ic < 0 ? -1 : BuscaGrupo(n_conjunto, n_grupo);
  if (ic < 0 || ig < 0) {
    std::snprintf(texto, sizeof texto, "1-Conjunto=%d, Grupo=%d", n_conjunto, n_grupo);
    AnotaErrorP30Texto(ERR_AJUSTE_SIN_AJUSTE_PROCOME, texto, __LINE__);
    return false;
  }
  for (CONJUNTO_PROCOME& c : tablas_.conjuntos.v) {
    if (c.n_conjunto != n_conjunto || static_cast<std::size_t>(ig) >= c.grupoUnidad.size()) continue;
    GRUPO_PROCOME& g = c.grupoUnidad[static_cast<std::size_t>(ig)];
    if (n_orden < 0 || static_cast<std::size_t>(n_orden) >= g.Ajuste.size()) continue;
    c.marca = 1;
    g.marca = 1;
    g.Ajuste[static_cast<std::size_t>(n_orden)].marca = 1;
    return true;
  }
  std::snprintf(texto, sizeof texto, "2-Conjunto=%d, Grupo=%d", n_conjunto, n_grupo);
  AnotaErrorP30Texto(ERR_AJUSTE_SIN_AJUSTE_PROCOME, texto, __LINE__);
  return false;
}

bool CProtocoloP30::MarcaAjustesPedidos(CIdentificadorAjustes& lista) {
  if (!CompruebaConexion(conexion_abierta_ != 0, perfil_cargado_ != 0)) return false;
  for (CONJUNTO_PROCOME& c : tablas_.conjuntos.v) {
    c.marca = 0;
    for (GRUPO_PROCOME& g : c.grupoUnidad) {
      g.marca = 0;
      for (AJUSTE_PROCOME& a : g.Ajuste) a.marca = 0;
    }
  }
  std::vector<DEF_AJUSTE>& ajustes = tablas_.Ajustesequipo.v;
  // Every setting record of each name (a name may have several).
  std::unordered_map<std::string_view, std::vector<std::size_t>> registros;
  registros.reserve(ajustes.size());
  for (std::size_t r = 0; r < ajustes.size(); ++r) {
    ajustes[r].ajuste_pedido = 0;
    ajustes[r].PeticionAjusteCursada = 0;
    registros[NombreRegistro(ajustes[r])].push_back(r);
  }
  bool resultado = true;
  const int32_t n = EnUso(lista);
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view nombre = NombreLista(lista, i);
    CDatoAjuste& dato = lista.DatosAjuste[i].Ajuste;
    const auto it = registros.find(nombre);
    if (it == registros.end()) {
      const std::string texto(nombre);
      AnotaErrorP30Texto(ERR_AJUSTE_PEDIDO_NO_ENCONTRADO, texto.c_str(), __LINE__);
      dato.valido = 0;
      resultado = false;
      continue;
    }
    for (std::size_t r : it->second) {
      DEF_AJUSTE& d = ajustes[r];
      if (d.TipoAjuste != claves_p30::TPAJNORMAL) {
        dato.valido = 0;
        resultado = false;
        continue;
      }
      d.ajuste_pedido = 1;
      if (!MarcaAjuste(d.n_conjunto, d.n_grupo, d.n_Orden)) {
        const std::string texto(nombre);
        AnotaErrorP30Texto(ERR_AJUSTE_SIN_AJUSTE_PROCOME, texto.c_str(), __LINE__);
        d.ajuste_pedido = 0;
        dato.valido = 0;
        resultado = false;
      }
    }
  }
  return resultado;
}

bool CProtocoloP30::EstaGrupoUnidadPedido(const CNJAJS& cnj, const DEF_AJUSTE& info) {
  if (info.n_conjunto != cnj.conjunto) return false;
  const std::size_t n = std::min<std::size_t>(cnj.ngruposUnidad, cnj.grupoUnidad.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (cnj.grupoUnidad[i].grupo == info.n_grupo && cnj.grupoUnidad[i].unidad == info.n_unidad) return true;
  }
  return false;
}

bool CProtocoloP30::AnadeGrupoUnidad(CNJAJS* cnj, DEF_AJUSTE& info) {
  ASERCION_TEXTO(info.PeticionAjusteCursada == 0, "ajuste.PeticionAjusteCursada == false");
  if (cnj == nullptr || info.n_conjunto != cnj->conjunto) return false;
  if (EstaGrupoUnidadPedido(*cnj, info)) {
    info.PeticionAjusteCursada = 1;
    return true;
  }
  const int32_t ic = BuscaConjunto(info.n_conjunto, false);
  const int32_t ig = BuscaGrupo(info.n_conjunto, info.n_grupo);
  if (ic < 0 || ig < 0) return false;
  const int64_t s = std::max<int32_t>(
      0, tablas_.conjuntos.v[static_cast<std::size_t>(ic)].grupoUnidad[static_cast<std::size_t>(ig)].long_g_u);
  // One request carries a bounded number of pairs; the rest waits for the
  // next pass.
  if (cnj->ngruposUnidad >= MAX_PARES_PETICION_CONJUNTO) return false;
  if (cnj->ngruposUnidad > 0 && static_cast<int64_t>(cnj->log_todos_g_u_s) + s >= cnj->max_log_todos_g_u_s) {
    return false;
  }
  const std::size_t k = cnj->ngruposUnidad;
  if (cnj->grupoUnidad.size() <= k) cnj->grupoUnidad.resize(k + 1);
  GRUPO_UNIDAD_CNJ& e = cnj->grupoUnidad[k];
  e.grupo = info.n_grupo;
  e.unidad = info.n_unidad;
  e.long_g_u = -1;
  e.imagen.clear();
  e.recibido = 0;
  const int64_t log = static_cast<int64_t>(cnj->log_todos_g_u_s) + s + kLongitudPorGrupo;
  cnj->log_todos_g_u_s = static_cast<uint32_t>(std::min<int64_t>(log, UINT32_MAX));
  ++cnj->ngruposUnidad;
  info.PeticionAjusteCursada = 1;
  return true;
}
