#pragma once
// The program's images, by the resource ids its dialogs and lists use:
// bitmaps (":/bitmaps/<id>.png", drawn on the mask colour their image list
// names), icons (":/iconos/<id>.png") and pointers (":/cursores/<id>.png").

#include <QCursor>
#include <QIcon>
#include <QImage>

constexpr int IDI_APLICACION = 109;
constexpr int IDI_IDIOMAS = 110;
constexpr int IDI_USUARIOS = 325;
constexpr int IDB_MARCA_61850 = 388;
constexpr int IDB_CABECERA_USUARIOS = 315;
constexpr int IDB_BARRA_USUARIOS = 318;

// The bitmap, or a null image when the program has none of that id.
QImage BitmapRecurso(int id);
bool ExisteBitmapRecurso(int id);
QIcon IconoRecurso(int id);
QIcon IconoAplicacion();
// The pointer of a cursor resource (":/cursores/<id>.png", its hot spot at
// the top-left corner); the arrow when the program has none of that id.
QCursor CursorRecurso(int id);
