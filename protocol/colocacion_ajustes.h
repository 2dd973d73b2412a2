#pragma once
// What the placement of settings in group images shares with the settings
// text, whose slots are images of one setting: the set table's group of a
// setting, the raw device value read from or written into an image at the
// setting's start, and the conversions between the local and device forms.
//
// Places are checked against the image's length before they are touched; a
// refusal is recorded in the last-error record (ERR_TAMANIO_TIPO_SUPERA_GRUPO,
// or ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE for an event flag past its list).

#include <cstdint>
#include <vector>

#include "protocol/dato_ajuste.h"
#include "protocol/def_ajuste.h"

class CProtocoloP30;
struct GRUPO_PROCOME;

// The group of the set table that holds the setting; null when its set or
// group is missing (reported, and shown with the place when extraccion) or
// its order lies outside the group (ERR_AJUSTE_SIN_AJUSTE_PROCOME).
const GRUPO_PROCOME* GrupoDeAjuste(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, bool extraccion);

// The raw device value of a setting of tamanio bytes starting at byte inicio
// of an image of longitud bytes, by its device type; false (recorded) when a
// byte, bit or word of it lies outside the image or the setting.
bool TomaValorImagen(const uint8_t* imagen, int64_t longitud, int64_t inicio, int64_t tamanio,
                     const DEF_AJUSTE& info, std::vector<uint8_t>* crudo);
// Writes a device value there, by the same rules; false (recorded, nothing
// written) when it does not fit.
bool EscribeValorImagen(uint8_t* imagen, int64_t longitud, int64_t inicio, int64_t tamanio,
                        const DEF_AJUSTE& info, const CDatoAjuste& remoto);

// The value takes the setting's local type; when the local size is fixed the
// value must hold it (it is then sized to it; a text need not hold its
// terminator). False for a shorter value.
bool ValorLocalCompleto(const DEF_AJUSTE& info, CDatoAjuste* dato);
// The device form of a local value; false when the conversion fails (nothing
// recorded).
bool ValorRemoto(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, CDatoAjuste* dato, CDatoAjuste* remoto);
// A raw device value into its local form in dato; a failure records
// ERR_ERROR_REMOTO2LOCAL and clears valido.
bool ValorLocal(const CProtocoloP30& protocolo, const DEF_AJUSTE& info, std::vector<uint8_t>& crudo,
                CDatoAjuste* dato);
