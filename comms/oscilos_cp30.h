#pragma once
// The oscillography services of the PROCOME devices that keep their
// disturbance records themselves: the list of records (ASDU 123 or 228),
// the orders that delete or print a list of them (ASDU 150 and 152, then the
// order of ASDU 120), and a record's COMTRADE parts, named by a file
// descriptor (ASDU 179 INF 100) or asked by the record's time tag (ASDU 229).
//
// As the other application services, they take the session and the device
// entry; a time-out out receives 1 when the device did not answer, a TOO out
// the device's code. Every length an answer announces is checked against
// what arrived before it is used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "comms/libCP30.h"

// List kinds: 23-octet entries (ASDU 123, answered by ASDU 23) or 22-octet
// ones (ASDU 228).
constexpr int LISTA_OSCILOS_A123 = 123;
constexpr int LISTA_OSCILOS_A228 = 228;
// The answer buffer of a list.
constexpr uint32_t TAM_LISTA_OSCILOS = 64 * 1024;

// The actions of a list order.
constexpr int ORDEN_OSCILOS_BORRA = 0;
constexpr int ORDEN_OSCILOS_IMPRIME = 1;
// The order of ASDU 120 that carries out an accepted list.
constexpr uint8_t INF_ORDEN_BORRA_OSCILOS = 190;
constexpr uint8_t INF_ORDEN_IMPRIME_OSCILOS = 191;

// The file descriptor of a COMTRADE part: record number, time tag, the kind
// ("cfg", "dat" or "hdr") and zeros.
constexpr int TAM_DESCRIPTOR_PARTE = 21;
// What a part by descriptor may hold, and a part by ASDU 229 (its buffer
// less the 32-bit length).
constexpr uint32_t TAM_RESERVA_PARTE = 4 * 1024 * 1024 + 4;
constexpr uint32_t TAM_RESERVA_CFG_A229 = 524232;
constexpr uint32_t TAM_RESERVA_DAT_A229 = 32 * 1024 * 1024;

// The list of records without the answer's first octet. A busy device gives
// true and an empty list.
bool PideListaOscilosCP30(SESION_INT* sesion, PAR_EQ* equipo, int tipo_lista, std::vector<uint8_t>* lista,
                          int* time_out);

// The text shown for a refused list order, made from the device's answer
// (its information octets). The layer that knows the answer codes sets it;
// until then the code alone is shown.
using TextoRespuestaOrdenOscilos = std::string (*)(const uint8_t* respuesta, std::size_t longitud);
void PonTextoRespuestaOrdenOscilos(TextoRespuestaOrdenOscilos texto);

// Sends the list of 10-octet entries (24 a message) and, when the device
// accepts it (TOO 208, then TOO out 0), orders the action with ASDU 120: true
// when that order's CIN is 0. Another code goes to the TOO out and is shown.
bool OrdenOscilosCP30_A150_A152(SESION_INT* sesion, PAR_EQ* equipo, int accion, const uint8_t* lista,
                                uint32_t longitud, int* too);

// The 21 octets that name a part.
void DescriptorParteOscilo(const uint8_t tiempo[TAM_CP56TIME2A], uint16_t numero, const char tipo[3],
                           uint8_t descriptor[TAM_DESCRIPTOR_PARTE]);
// A part by descriptor: the descriptor goes with the file send of INF 100,
// then the part is asked. The .dat request can be cancelled: then the .dat
// comes back empty, and true.
bool PideCfgOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too);
bool PideDatOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too);
bool PideHdrOsciloCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                                   uint16_t numero, std::vector<uint8_t>* datos, int* too);

// The configuration (INF 0) or data part (INF 1) of the record of that time
// tag: a 32-bit length, then the part. A length over the buffer less 4, or
// over what arrived, is refused. A cancelled data part comes back empty.
bool PideCfgOsciloCP30_A229(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                            std::vector<uint8_t>* datos, int* time_out);
bool PideDatOsciloCP30_A229(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t tiempo[TAM_CP56TIME2A],
                            std::vector<uint8_t>* datos, int* time_out);

// The part in an ASDU 229 answer of `n` octets, whose buffer held `reserva`
// octets; false (reported) when its length is over either.
bool ExtraeParteA229(const uint8_t* respuesta, uint32_t n, uint32_t reserva, std::vector<uint8_t>* parte);

// ---- XUM-kind records ----

// The three COMTRADE files of a record, as their octets.
struct FICHEROS_OSCILO {
  std::vector<uint8_t> hdr;
  std::vector<uint8_t> cfg;
  std::vector<uint8_t> dat;
};

// The request of an XUM-kind record: octets 2-5 the analog channel mask,
// 6-7 the differential-group flags; octets 0-1 are the caller's.
constexpr int TAM_PETICION_OSCILO_XUM = 8;
// The dates of the record file: "%m/%d/%y,%H:%M:%S.%s", 21 characters.
constexpr std::size_t TAM_FECHA_OSCILO_XUM = 21;
// The header file of an XUM-kind record.
constexpr char TEXTO_HDR_OSCILO_XUM[] = "VANTOR";

// Sends the request (file send, INF 100), fetches the record (ASDU 179 INF
// 100) and keeps it in the oscillography folder behind its request's mask
// and flags, the line frequency and the two dates, as "<seconds>TK.osc";
// then converts it with the converter of the model's oscillography kind
// (kind 3, or the neutral one for any other) and hands out the three files.
// The dates come made by the caller from the record's time tags. A cancelled
// or empty transfer gives true and no files. No model row for the model
// code, or a converter that fails, gives false; the record file stays.
bool PideOsciloXUMCP30_A179_INF100(SESION_INT* sesion, PAR_EQ* equipo, const char* fecha_inicio,
                                   const char* fecha_disparo, const char* matricula, FICHEROS_OSCILO* ficheros,
                                   int* time_out, const uint8_t* peticion, int bytes_muestra, uint16_t frecuencia);

// The record file's name in the folder: the seconds since 1970 and "TK.osc",
// the seconds moved on while a file of that name is already there.
std::string NombreRegistroOscilo(const std::string& carpeta, long long segundos);

// ---- PUQ-kind records ----

// The answer buffer of a PUQ-kind record; the record announced in its 32-bit
// length must fit it.
constexpr uint32_t TAM_RESERVA_OSCILO_PUQ = 26476;

// Fetches the record that starts at that time tag (ASDU 179 INF 102), keeps
// it raw in the oscillography folder and makes its .hdr, .cfg and .dat with
// the scale and text the device's settings give (PreparaOsciloPUQ) and the
// model character of the .cfg's digital names. A record announced beyond the
// buffer or beyond what arrived is refused; one announced short of what
// arrived is taken as it arrived. A cancelled or empty record gives true and
// no files. A preparation or generator that fails gives false; the record
// file stays.
bool PideOsciloPUQCP30_A179_INF102(SESION_INT* sesion, PAR_EQ* equipo, AjustesOsciloPUQ* ajustes, char modelo,
                                   int analogicos, int digitales, const uint8_t* hora_inicio,
                                   FICHEROS_OSCILO* ficheros, int* time_out);

// The record of a PUQ answer of `n` octets (32-bit length, then the record):
// false (traced) when the length is over the buffer or over what arrived.
bool ExtraeRegistroPUQ(const uint8_t* respuesta, uint32_t n, std::vector<uint8_t>* registro);
