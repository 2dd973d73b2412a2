#pragma once
// The text of a device's negative answer to an order on its records: the
// code's text, a blank and the answer's time tag as a date.

#include <cstddef>
#include <cstdint>
#include <string>

// The answer's first octet is its code: 204 "Error en Lista", 205 "Formato no
// Reconocido", 206 "Lista no existe", 207 "Aceso denegado"; any other code is
// "Error desconocido" alone. Octets 4 to 10 hold the time tag; an answer too
// short to hold it gives the code's text alone.
std::string TextoErrorRespuestaCP30(const uint8_t* respuesta, std::size_t longitud);
