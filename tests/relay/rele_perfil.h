#pragma once
// The protocol part of a device profile as the relay reads it, and the
// device-form values the relay gives the settings and state elements it
// describes. Written from the profile format, apart from the program's own
// reader, so that a fault there is not mirrored here.
//
// The value rule. Setting k (its place in its group, from 0) of set c, group
// g, unit u in table t has the number n = 1 + k + 10 g + u + c + 101 t, and
// its device octets encode n by its device type, the local type and the
// conversion of the item line that describes it:
//   BOL                  n mod 2
//   UI8, UI16, UI32      n (modulo the width); n mod 2 when the local type is BIT
//   SI16                 -n
//   R32IEEESTD754        n + 0.25 for a local FLOAT; n mod 2 for a local BIT;
//                        else n
//   CP24HMS              hours n mod 24, minutes n mod 60, seconds (n + 30) mod 60
//   CP56TIME2A           (n mod 60) s 250 ms, minute n mod 60, hour n mod 24,
//                        day 1 + n mod 28, month 1 + n mod 12, year 2024
//   OS8nASCII            the text of n + 0.25 ("%d.25") for a local FLOAT, of n
//                        for a local number, "T<n>" for a local text; NUL
//                        padded, always NUL-terminated within the field
//   BYTE4ARRAY, DIRIP    octets n mod 256, n / 256 mod 256, 20, 10 (the
//                        local address 10.20.x.y reverses them)
//   BYTE6ARRAY, DIRMAC   octets n mod 256, n / 256 mod 256, 0x30, 0x2B, 0x1A, 0
//   BYTEnARRAY           octet j is (n + j) mod 256
//   UI16nARRAY           word j is (n + j) mod 65536
//   BSnARRAY             zero but the bits its items read (offset p, and p + s
//                        of each BITMOVE pair): bit b is (n + b) mod 2
//   CPISUC (variable)    a 16-bit count of 2 items (more when an item's offset
//                        names a later one), item i with event code n + i and
//                        zero flags but the bit b = 48 L + H + 32 its items
//                        read (L and H the offset's two low octets): (n + b)
//                        mod 2
// A CONVERSIONENUMERADA item takes the device value (or text) of its pair
// n mod (number of pairs). State element i (from 0) has the number 1 + i and
// is encoded the same way from its state items (ORLOGICO items place every
// bit of their list).

#include <string>
#include <vector>

#include "tests/relay/rele_tramas.h"

namespace rele {

// A settings or state item line of the protocol part. Keywords upper-cased.
struct ItemPerfil {
  std::string nombre;
  std::string local;
  std::string remoto;
  std::string tipo;  // TPAJNORMAL, TPAJLOGICA, TPESNORMAL, ...
  int numero1 = 0;
  int numero2 = 0;
  int conjunto = -1;  // settings of kind TPAJNORMAL
  int grupo = -1;
  int unidad = -1;
  int orden = -1;  // settings: place in the group; states: state element type
  int offset = 0;
  int id_esl = -1;  // logic kinds
  std::string conversion;
  std::string parametros;
};

struct GrupoPerfil {
  int numero = 0;
  int unidades = 0;  // units 0 .. unidades - 1
  std::vector<std::string> tipos;  // device type of each setting, in order
};

struct ConjuntoPerfil {
  int numero = 0;
  std::vector<GrupoPerfil> grupos;
};

// A line of the INFOESTADOP30 block: the request of one block of the state
// image and the octets (les) that answer it.
struct BloqueEstadoPerfil {
  int tipo_id = 0;
  int cot = 0;
  int fun = 0;
  int inf = 0;
  int les = 0;
  int parametro = 0;
};

// A field of a record form of the protocol part: its device type, its
// keyword (SUCHORA, HISMAXMAGNITUD, FALHORAI, ...), its size in octets (-1
// for a type the relay does not know) and the number of its form.
struct CampoFormaPerfil {
  std::string tipo;
  std::string campo;
  int tam = -1;
  int formato = 0;
};

struct PerfilProtocolo {
  int n_tablas = 0;  // from the model line; 0 when the profile has none
  std::vector<ConjuntoPerfil> conjuntos;
  std::vector<std::string> tipos_estado;  // device type of each state element
  // The fields of the event, historical and fault forms, forms one after
  // another.
  std::vector<CampoFormaPerfil> campos_sucesos;
  std::vector<CampoFormaPerfil> campos_historicos;
  std::vector<CampoFormaPerfil> campos_faltas;
  std::vector<ItemPerfil> ajustes;
  std::vector<ItemPerfil> estados;
  std::vector<BloqueEstadoPerfil> bloques;
};

// Reads the profile file's text; false with the reason.
bool LeePerfilProtocolo(const std::string& texto, PerfilProtocolo* perfil, std::string* error);

// Adds what the device's configuration file brings to its protocol: the
// settings sets of its CJTO_AJS_P30 block (a number the profile has already
// is left out) and the settings of its TBL_CONV_AJS_P30 block, addressed as
// written (the relay's configurations name no CFG_SUC_ settings, whose
// addresses the program translates). False with the reason.
bool AnadeConfiguracionProtocolo(const std::string& texto, PerfilProtocolo* perfil, std::string* error);

// Size in octets of a device data type; -1 for a variable one (CPISUC) or
// one the relay does not know.
int TamTipoDispositivo(const std::string& tipo);

// The number of the value rule.
long NumeroAjuste(int conjunto, int tabla, int grupo, int unidad, int orden);

// The image of one group and unit in one table, by the value rule.
Bytes ImagenGrupo(const PerfilProtocolo& perfil, const ConjuntoPerfil& conjunto, const GrupoPerfil& grupo,
                  int tabla, int unidad);
// The state elements one after another, by the value rule; the start of
// each element in `inicios` when given.
Bytes ImagenEstados(const PerfilProtocolo& perfil, std::vector<std::size_t>* inicios = nullptr);

// Numbers appended least significant octet first.
void Pon16(Bytes* b, uint32_t v);
void Pon32(Bytes* b, uint32_t v);

}  // namespace rele
