#pragma once
// A device of four tables with settings of any type under AJS\G, as the
// settings document writers see it: additional information and value copies
// allocated as the device builder allocates them, so that a read past a
// setting's copies shows under the sanitizers.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace prueba {

inline std::vector<uint8_t> Real(float f) {
  std::vector<uint8_t> v(4);
  EscribeRealAjuste(v.data(), f);
  return v;
}

inline std::vector<uint8_t> Entero(int32_t e) {
  std::vector<uint8_t> v(4);
  Escribe32(v.data(), static_cast<uint32_t>(e));
  return v;
}

// Options {valor, "Opcion <valor>"} in the order given.
inline OPCION_ENUM* Opciones(std::initializer_list<int32_t> valores) {
  auto* ops = NuevoRegistro<OPCION_ENUM>(valores.size());
  int32_t k = 0;
  for (int32_t v : valores) {
    ops[k].valor = v;
    std::snprintf(ops[k].texto, sizeof ops[k].texto, "Opcion %d", v);
    ++k;
  }
  return ops;
}

class DispositivoXML : public PruebaConEntorno {
 public:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    NuevoDispositivo();
  }
  // A device of four tables with nothing under AJS\G, and no box shown.
  void NuevoDispositivo() {
    if (ld != nullptr) LiberaLD(ld);
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->p_grp_ajs = GrupoAju(ld, nullptr, "AJS");
    grp = GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    host().Clear();
  }
  void TearDown() override {
    LiberaLD(ld);
    ld = nullptr;
    PruebaConEntorno::TearDown();
  }

  // The additional information of a setting with value copies of ancho bytes
  // per table.
  template <class R>
  R* Registro(NODO_AJUSTE* a, int32_t ancho) {
    auto* r = NuevoRegistro<R>();
    const std::size_t n = static_cast<std::size_t>(ancho * Copias(a));
    r->p_datos_Rele = NuevoRegistro<uint8_t>(n);
    r->p_datos_PC = NuevoRegistro<uint8_t>(n);
    a->inf_adic.p = r;
    return r;
  }

  NODO_AJUSTE* Bool(const char* acro, int32_t tipo = DBOOL) {
    NODO_AJUSTE* a = Ajuste(ld, grp, acro, tipo, false);
    auto* r = Registro<ADIC_BOOL>(a, 1);
    Copia(r->texto_0, "No");
    Copia(r->texto_1, "Si");
    return a;
  }

  NODO_AJUSTE* Float(const char* acro, int32_t tipo, const LIMITES_FLOAT& lim, bool tablas = false) {
    NODO_AJUSTE* a = Ajuste(ld, grp, acro, tipo, tablas);
    switch (tipo) {
      case DFLOAT_CON_FAC:
      case DFLOAT_CON_FAC_RG_FIX: {
        auto* r = Registro<ADIC_FLOAT_FAC>(a, 4);
        r->lim = lim;
        r->factor = 1.0f;
        break;
      }
      case DFACTOR_DE_FLOAT_CON_SELECTOR:
        Registro<ADIC_FLOAT_SELECTOR>(a, 4)->lim = lim;
        break;
      default:
        Registro<ADIC_FLOAT>(a, 4)->lim = lim;
        break;
    }
    return a;
  }

  // An enumeration of its type's width over the options given.
  NODO_AJUSTE* Enum(const char* acro, int32_t tipo, std::initializer_list<int32_t> valores, bool tablas = false) {
    NODO_AJUSTE* a = Ajuste(ld, grp, acro, tipo, tablas);
    const auto n = static_cast<int32_t>(valores.size());
    OPCION_ENUM* ops = n > 0 ? Opciones(valores) : nullptr;
    if (tipo == DDWORDENUM_MED) {
      auto* r = Registro<ADIC_ENUM_MED>(a, 4);
      r->num_ops = n;
      r->p_ops_enum = ops;
    } else if (tipo == DDWORDENUM_SEN) {
      auto* r = Registro<ADIC_ENUM_SEN>(a, 4);
      r->num_ops = n;
      r->p_ops_enum = ops;
    } else {
      auto* r = Registro<ADIC_ENUM>(a, tipo == DBYTEENUM ? 1 : tipo == DWORDENUM ? 2 : 4);
      r->num_ops = n;
      r->p_ops_enum = ops;
    }
    return a;
  }

  // A DDWORDENUM_CON_UNIDBIT setting with tables, its unit chosen by SEL.
  NODO_AJUSTE* EnumUnidBit(const char* acro, std::initializer_list<int32_t> lista_0,
                           std::initializer_list<int32_t> lista_1) {
    NODO_AJUSTE* a = Ajuste(ld, grp, acro, DDWORDENUM_CON_UNIDBIT, true);
    auto* r = Registro<ADIC_ENUM_UNIDBIT>(a, 4);
    r->num_ops[0] = static_cast<int32_t>(lista_0.size());
    r->p_ops_enum[0] = lista_0.size() > 0 ? Opciones(lista_0) : nullptr;
    r->num_ops[1] = static_cast<int32_t>(lista_1.size());
    r->p_ops_enum[1] = lista_1.size() > 0 ? Opciones(lista_1) : nullptr;
    Copia(r->acro_unid_bit, "SEL");
    return a;
  }

  // Types whose record holds nothing but the copies, of ancho bytes a table.
  NODO_AJUSTE* Simple(const char* acro, int32_t tipo, int32_t ancho, bool tablas = false) {
    NODO_AJUSTE* a = Ajuste(ld, grp, acro, tipo, tablas);
    switch (tipo) {
      case DOS8XASCII:
        Registro<ADIC_OS8XASCII>(a, ancho)->long_max = 128;
        break;
      case DHHMM00:
        Registro<ADIC_HHMM>(a, ancho);
        break;
      case DINT32:
        Registro<ADIC_INT32>(a, ancho);
        break;
      case DDIR_MAC:
        Registro<ADIC_DIR_MAC>(a, ancho);
        break;
      default:
        Registro<ADIC_DIR_IP>(a, ancho);
        break;
    }
    return a;
  }

  // The PC value of one table (its presence bit untouched).
  static void Pon(NODO_AJUSTE* a, int32_t t, const std::vector<uint8_t>& v) {
    auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, v.data(), v.size());
  }
  // The same, marked present (selectors are read only when present).
  static void PonPresente(NODO_AJUSTE* a, int32_t t, const std::vector<uint8_t>& v) {
    Pon(a, t, v);
    a->bits_valor_PC |= 1u << t;
  }

  // The expressions of the assertions reported so far, and any other box.
  std::vector<std::string> Informes() const {
    std::vector<std::string> informes;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      informes.push_back(p == std::string::npos ? t : t.substr(p + marca.size()));
    }
    return informes;
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

using Textos = std::vector<std::string>;

}  // namespace prueba
