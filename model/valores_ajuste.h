#pragma once
// The device form of setting values: the width of a value in the relay and
// PC copies, its size in a communication buffer, its packing for sending and
// the checked store of a value that arrives, with the presence and validity
// bits of its table. Also the default values of the PC copy and the
// normalisation of the input lists of the output and LED logic settings.
//
// A call whose size, table or copy does not fit the setting is reported and
// refused before anything is read, written or marked: a device answer can
// never make a store run past either side.

#include <cstdint>
#include <string>

#include "core/tabla_acronimos.h"
#include "model/nodos.h"

// A real of a value copy: 4 bytes, low byte first.
float LeeRealAjuste(const uint8_t* p);
void EscribeRealAjuste(uint8_t* p, float f);

// Size in bytes of a setting's value in a communication buffer; 0 (reported)
// for an unknown type or a missing record.
int32_t Dame_tam_dato_COM(const NODO_AJUSTE* p_ajuste);

// Width of one table's element in a value copy; 0 for the logic settings
// (their copies are records) and for an unknown type.
int32_t DameTamElementoAjuste(const NODO_AJUSTE* p_ajuste);

// Address of table ind_tabla's element in the chosen copy (REMOTO or LOCAL).
// DSDS and DLEDS give the table's outputs (SALIDA_LOGICA); DEDS, DSDSLEDS and
// DEDS8KVE their record. Null (reported) for a table outside the copies.
void* DamePunteroValorAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);

// Packs one value, from an element address as DamePunteroValorAjuste gives
// it, into destino of tamanio bytes (Dame_tam_dato_COM). DEDS, DSDSLEDS and
// DEDS8KVE are always packed from the PC data. DDIR_IP_ASCII becomes the
// text "%03d.%03d.%03d.%03d" and its zero. False (reported, nothing written)
// when refused.
bool ValorAjusteABufferCom(uint8_t* destino, void* elemento, NODO_AJUSTE* p_ajuste, int32_t tamanio);

enum class ResultadoAlmacena {
  NoRecibido,  // the received flag was false: nothing changed
  Rechazado,   // size, table, copy or record wrong: reported, nothing changed
  Valido,      // stored as received
  Invalido,    // relay copy: stored and marked BIT_INV; PC copy: the default
};

// Checks and stores one received value of tamanio bytes into table ind_tabla
// of one copy, marks the table's presence bit and recounts its difference.
ResultadoAlmacena AlmacenaValorAjuste(NODO_AJUSTE* p_ajuste, bool recibido, int32_t tamanio, int32_t ind_tabla,
                                      const uint8_t* origen, int32_t loc_rem);

// Settings of a tree by acronym, each acronym giving the first setting met
// depth first, compared exactly; built once for all the values of a settings
// read.
class IndiceAjustes {
 public:
  explicit IndiceAjustes(GRUPO_AJUSTES* p_grp);
  NODO_AJUSTE* Busca(const char* acro) const;

 private:
  void Agrega(GRUPO_AJUSTES* p_grp, int32_t profundidad);
  TablaAcronimos<NODO_AJUSTE*> ajustes_;
  // A read asks for the settings in tree order: where the last one was.
  mutable std::size_t pista_ = 0;
};

// Stores the value into the setting with that acronym (see
// AlmacenaValorAjuste); false when no setting has it.
bool AlmacenaValorRecibidoAjuste(const IndiceAjustes& indice, bool recibido, int32_t tamanio, const char* acro,
                                 int32_t ind_tabla, const uint8_t* origen, int32_t loc_rem);
// The same for a single value, searching the group depth first.
bool AlmacenaValorRecibidoAjuste(GRUPO_AJUSTES* p_grp, bool recibido, int32_t tamanio, const char* acro,
                                 int32_t ind_tabla, const uint8_t* origen, int32_t loc_rem);

// True when one of num_ops options has the value; a missing array or a
// negative count is reported and gives false.
bool ExisteOpcion(int32_t num_ops, const OPCION_ENUM* p_ops_enum, int32_t valor);

// Writes the defaults into tables [primera, fin) of the PC copy (slot 0 for
// the records of DEDS, DSDSLEDS and DEDS8KVE) and marks them present, with
// their differences recounted when recuenta is set. With
// alternativa, the alternate value of each type (a DBOOL's negation, the
// other end of a range, "A", bytes '3') that tells a written value from the
// default. A factor-scaled setting (types 4, 24) takes its base default times
// its factor in the PC copy; a unit-conditioned one (7, 8, 62) the default of
// the unit its selectors hold in the PC copy of the table, or else the unit
// their defaults give (a unit other than 0 or 1 is reported and writes 0),
// with or without alternativa. A real (DFLOAT, DFACTOR_DE_FLOAT) with the
// attribute 'K' on a live device session keeps, without alternativa, the
// relay value of the slot when the relay copy holds one.
void PonValorPorDefecto(NODO_AJUSTE* p_ajuste, int32_t primera, int32_t fin, bool recuenta, bool alternativa);

// Sorts each OR and AND list of every output (LED) of every table of a DSDS
// or DLEDS copy (1 = PC, else relay) and removes repeated signals; the room
// freed is filled with 0xFFFF (no signal).
void RecalculaMascarasSdsLeds(NODO_AJUSTE* p_ajuste, int32_t copia);

// Sorts n signal entries by signal number and keeps one per number, packed at
// the start; the rest keep their negation bit and get the number 0xFFFF with
// rellena, else 0.
void OrdenaYQuitaDuplicados(int32_t n, uint32_t* entradas, bool rellena);
