#include "widgets/recursos.h"

#include <QFile>
#include <QPixmap>

// The resources live in a static library: they are registered by hand
// before the first use. Outside any namespace, as the macro requires.
static void IniciaRecursos() {
  static const bool registrados = [] {
    Q_INIT_RESOURCE(recursos);
    return true;
  }();
  (void)registrados;
}

namespace {

QString RutaBitmap(int id) {
  return QStringLiteral(":/bitmaps/%1.png").arg(id);
}

}  // namespace

QImage BitmapRecurso(int id) {
  IniciaRecursos();
  QImage imagen(RutaBitmap(id));
  return imagen.isNull() ? QImage() : imagen.convertToFormat(QImage::Format_RGB32);
}

bool ExisteBitmapRecurso(int id) {
  IniciaRecursos();
  return QFile::exists(RutaBitmap(id));
}

QIcon IconoRecurso(int id) {
  IniciaRecursos();
  QIcon icono;
  for (int tam : {16, 32, 48}) {
    const QString ruta = QStringLiteral(":/iconos/%1_%2.png").arg(id).arg(tam);
    if (QFile::exists(ruta)) icono.addFile(ruta, QSize(tam, tam));
  }
  return icono;
}

QIcon IconoAplicacion() {
  return IconoRecurso(IDI_APLICACION);
}

QCursor CursorRecurso(int id) {
  IniciaRecursos();
  const QPixmap imagen(QStringLiteral(":/cursores/%1.png").arg(id));
  return imagen.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(imagen, 0, 0);
}
