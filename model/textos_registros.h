#pragma once
// The texts by which the record lists, views, exports and the protocol layer
// show a device's magnitudes, signals and events (names, values with their
// scale, decimals, options and units), the tree paths that name a setting or
// status element, and the removal of an oscillography record's local files.
//
// Names and unit texts come from the device's translation table before the
// program's; a text read from a file is never used as a printf format
// (TextoDeSalida).

#include <cstdint>
#include <string>

#include "model/logical_device.h"
#include "model/registros.h"

// Name of a magnitude. Without sin_prefijo the text starts "0X%04X, " with the
// number. A magnitude of class 'Z' gives its own record text and false.
bool DameTextoMagnitudUniv(const LOGICAL_DEVICE* p_LD, std::string* texto, int32_t num_mag_univ, bool sin_prefijo);
// Name of a digital signal, with the same prefix rule.
std::string DameTextoSenialUniv(const LOGICAL_DEVICE* p_LD, int32_t num_senial_univ, bool sin_prefijo);

// Text of an event number: the device's event table first, then its
// translator.
std::string DameTextoSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_suc);
// The same, under the name the protocol layer knows it by.
std::string DameTextoSucesoLD(const LOGICAL_DEVICE* p_LD, int32_t num_suc);
// The event's text when it is known to the device model, else a marked line
// with its number and position.
std::string DameTextoSucesoRegistro(const LOGICAL_DEVICE* p_LD, const SUCESO_REG& reg);
// A diagnostic line of an event: numbers, position and every magnitude's
// value bytes.
std::string VuelcaSucesoRegistro(const SUCESO_REG& reg);
// "#" for a saved record (marca 1), else a blank.
std::string TextoMarcaRegistro(int marca);

// Value of one magnitude of an event: "<<num_mag=%d>>" without a magnitude
// record, "***" when the event does not carry it, its value bytes in hex when
// not formateado; else the scaled value or its option text, with the unit
// when con_unidad and no option text was used.
std::string FormateaMagnitudSuceso(const LOGICAL_DEVICE* p_LD, int32_t num_mag, const SUCESO_REG& reg, bool formateado,
                                   bool con_unidad);
// Value of a fault-record magnitude (valor: its 4 bytes as one word). With
// con_unidad the value is scaled to the unit range that suits it and *escala
// (1 otherwise; may be null) receives the range's scale.
std::string FormateaValorMagnitudFalta(const LOGICAL_DEVICE* p_LD, int32_t num_mag, uint32_t valor, bool con_unidad,
                                       double* escala);
// The raw value: "%f" of a float magnitude, "%d" of an integer one or of a
// number without a record; empty for another type (reported).
std::string FormateaValorMagnitudUniv(const LOGICAL_DEVICE* p_LD, int32_t num_mag, uint32_t valor);

// "%8.2f" of the maximum of the first measurement with these four numbers,
// "****" when there is none.
std::string FormateaValorHistorico(const HISTORICO_REG& reg, const int32_t nums[4]);
// Maximum into *texto_max and minimum into *texto_min of the measurement with
// these four numbers, with the most decimals of its float magnitudes; not
// formateado, the numbers and the values' bytes in hex. "****" in both when
// the record has no such measurement.
void FormateaMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, std::string* texto_max, std::string* texto_min,
                                 const HISTORICO_REG& reg, const int32_t nums[4], bool formateado);

// Unit text of a magnitude for a value: the range of its unit that suits the
// value, or its unit name; "*" without a magnitude record.
std::string DameTextoUnidadMagnitud(const LOGICAL_DEVICE* p_LD, int32_t num_mag, int ignorado, float valor);
// The unit shared by up to four magnitudes of a list ending with -1; "***"
// when they differ.
std::string DameTextoUnidadMagnitudes(const LOGICAL_DEVICE* p_LD, const int32_t* nums);
// "(name,name...) unit" of up to four magnitudes of a list ending with -1.
std::string TextoListaMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, const int32_t* nums);
// The same names one per line, then the unit.
std::string TextoMagnitudesHistorico(const LOGICAL_DEVICE* p_LD, const int32_t* nums);
// "name (unit)".
std::string TextoMagnitudConUnidad(const LOGICAL_DEVICE* p_LD, int32_t num_mag);

// "\group 1\group 2\element" from the level-1 group down; the root is not part
// of the path.
std::string DamePathAjuste(const NODO_AJUSTE* p_ajuste);
std::string DamePathEstado(const NODO_ESTADO* p_estado);
// Writes into the row's texto_estado the path of the groups of the status
// element it names (without the element); 20 asterisks for a row without one.
void PonTextoFilaSeleccionEstado(FILA_SENIAL* fila, const LOGICAL_DEVICE* p_LD);
// Puts the session and device names in front of a path: "\%s\%s\%s"; with
// Ctrl, Shift and Alt held the device's model code follows its name in
// "[[%s]]". At most 255 bytes of the previous text are kept.
void DamePathElemento(const LOGICAL_DEVICE* p_LD, std::string* texto);

// Deletes base + ".hdr" when there is one, base + ".cfg" and base + ".dat",
// telling the user of each file that cannot be deleted and of a ".cfg" or
// ".dat" that does not exist.
void BorraFicherosOscilo(const std::string& base);
