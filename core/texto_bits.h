#pragma once
// Text, byte and bit helpers used on texts read from files and on fixed-size
// byte fields. They work in place on the caller's buffers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Code tables: the names of codes (channels, parities, kinds) and the
// contents of combo boxes.
struct PAR_CODIGO {
  int32_t valor;
  const char* texto;
};
struct TABLA_CODIGOS {
  int id_control;
  int num;
  const PAR_CODIGO* pares;
};

// A CSV conversion record (path, function number and its parameters).
struct CONVERSION_CSV {
  char path_en_csv[256] = {};
  int func_conv = 0;
  std::vector<std::string> parametros;
};

// Cleaning and splitting.
int LimpiaCadena(int tam_max, char* cadena);
void QuitaComillas(char* cadena);
bool EntreComillas(const char* cadena);
bool EsCadenaVacia(const char* cadena);
bool SoloBlancos(const char* cadena);
// A device's identifier without the asterisks that pad it to its field
// ("001.LPDF7300****** + CFG" is "001.LPDF7300 + CFG"): they are no part of
// its name. Asterisks inside a word, or standing alone, stay.
std::string SinRellenoAsteriscos(std::string texto);
void InterpretaEscapes(char* cadena);
// resto must have room for the whole text.
bool SeparaPrefijoGrupo(char* resto, int* grupo, const char* texto);
// primera and resto must each have room for the whole text.
void SeparaPrimeraPalabra(const char* texto, char* primera, char* resto);
// texto (of tam bytes) becomes prefijo + texto, cut to fit. Returns the
// position just after the result.
char* AntePonTexto(const char* prefijo, char* texto, std::size_t tam);
char* CambiaCaracter(char* cadena, char de, char a);
char* SustituyeCaracteres(char* cadena, const char* pares);
int NormalizaNombreFichero(char* cadena);
int AMayusculas(char* cadena);
int AMinusculas(char* cadena);
int CompararSinMayusculas(const char* a, const char* b);
int CompararNSinMayusculas(const char* a, const char* b, std::size_t n);
const char* BuscaSinMayusculas(const char* texto, const char* patron);
std::string CopiaTexto128(const char (&campo)[128]);
const char* AjustaTextoAncho(const char* texto, int ancho, const char* fin);
const char* TextoDeCodigo(int32_t codigo, const TABLA_CODIGOS& tabla);
std::string UneCadenasComa(const std::vector<std::string>& cadenas);
std::string TextoConversionCSV(const CONVERSION_CSV& conversion);
bool IdentificadorIncompleto(const char* identificador, int n);
int PotenciaDosMayor(const char* cadena);
void LiberaPuntero(void** puntero);

// Hexadecimal and codes.
std::string BytesAHex(const uint8_t* bytes, int n, bool con_separador, char separador);
void HexABytes(const char* texto, uint8_t* bytes, int n);
void HexABytesRelleno(const char* texto, uint8_t* bytes, int n);
void DejaSoloHex(char* texto);
int DigitoHexAValor(char c);
long TextoACodigoSA(const char* texto);
long TextoACodigoSD(const char* texto);
long TextoACodigoSC(const char* texto);
void InvierteBytes(uint8_t* bytes, int n);

// Attribute letters "KHR": bit i of a mask stands for letter i.
uint32_t TextoAAtributos(const char* texto);
bool TieneAtributo(uint32_t mascara, char letra);

// Bit arrays: bit n is bit n mod 8 (lowest first) of byte n / 8.
int LeeBit(const uint8_t* bits, int n);
int PonBit(uint8_t* bits, int n);
int QuitaBit(uint8_t* bits, int n);
int CuentaBitsActivos(const uint8_t* bits, int n);
bool BitsIguales(const uint8_t* a, const uint8_t* b, int n);
void BitsAleatorios(uint8_t* bits, int num_bytes);
int BuscaEntero(const int* array, int n, int valor);
