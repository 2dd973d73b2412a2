#pragma once
// FICHERO: file, hexadecimal-text and bitmap utilities for outside programs.
// Plain C exports; texts are UTF-8 and every text answered is the caller's,
// released with free(), but for three answers that are not the library's to
// give away: the empty text of LeerSeccion's file mode and "Error.ttp" of
// EliminarChar are constants, and PasarFicheroAHexadecimal answers the very
// output path it was given (none when the section could not be written
// whole into the file it opened: the file keeps its old length). Failures the user must see are written to
// standard error as one line "caption: text". No export takes a binary
// file or a picture larger than 16 MiB, nor a configuration file larger
// than 16 MiB of text with the hexadecimal section of such a binary file
// added (51,380,268 bytes in all): such an input is refused at once,
// unread, as one that cannot be used. The hexadecimal section is written
// and read back a block at a time, never held whole, and LeerSeccion holds
// only the section it answers; the checksum reads a file of any size a
// block at a time.

#ifdef __cplusplus
extern "C" {
#endif

char* LeerSeccion(const char* path, const char* inicio, const char* fin, int modo);
char* EliminarChar(const char* path, const char* marca, const char* path_salida);
char* PasarFicheroAHexadecimal(const char* path_entrada, const char* path_salida);
int LeerSecBrimwell(const char* path);
int BitIntTest(int valor, int bit);
int BitInt(int valor, int bit, int activo);
char* DecC8Hex(int valor);
char* DecC4Hex(int valor);
int CalculaCRCFichero(const char* path);
int BMP_Monocromo(const char* path, int* ancho, int* alto);
int PasarBmpALst(const char* path, unsigned short disposicion, int x, int y, int* salida1, int* salida2,
                 int* salida3, int* salida4, int base);
int GenerarFicheroCompacto(const char* path_cfp, const char* path_perfil, const char* identificador,
                           const char* version, const char* checksum);
int ExtraerCFPdeZIP(const char* path_zip, const char* path_salida);
int PasarBuffHexABin(const char* hex, char* salida, int longitud);

#ifdef __cplusplus
}
#endif
