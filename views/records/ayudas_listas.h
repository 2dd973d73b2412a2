#pragma once
// Small pieces the histories and tabulated-data lists share: the header's
// tips and sort marks, the double-click on a header divider, the message
// of an empty list, the title they send the right-hand view and the
// writing of their spreadsheet listings.

#include <QPainter>
#include <QPoint>
#include <QString>

#include <string>

class QHeaderView;
class QTreeWidget;
class QWidget;
struct LOGICAL_DEVICE;

// The rich text of a header tip: blue, wrapped at 300 pixels; a title, when
// given, in bold above it. The text's line feeds are kept.
QString TextoTipCabecera(const std::string& texto, const std::string& titulo = std::string());

// True when a point of the header's viewport lies on a divider between two
// sections (where a drag resizes).
bool EnDivisorCabecera(const QHeaderView* cabecera, const QPoint& punto);

// The sort mark of a header column: image 1 (down-pointing) ascending, 0
// (up-pointing) descending, from the header image strip; -1 takes it away.
// The image number stays readable under Qt::UserRole of the header item.
void PonMarcaOrden(QTreeWidget* lista, int columna, int imagen);
int MarcaOrden(const QTreeWidget* lista, int columna);

// The message of a list without rows, centred under its header in the
// window's colours.
void PintaMensajeListaVacia(QPainter* dc, const QWidget* area, const char* texto);

// "Registros\<kind>: n elementos" behind the session and device names.
std::string TituloRegistros(const LOGICAL_DEVICE* p_LD, const std::string& tipo, int n);

// Writes a spreadsheet listing (its UTF-8 text turned into Windows-1252):
// a new file replaces the old one, else the text goes at its end. False with
// the system's error when it failed.
bool EscribeListadoRegistros(const std::string& path, bool nuevo, const std::string& utf8, int* error);
