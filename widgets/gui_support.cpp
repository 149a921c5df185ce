#include "widgets/gui_support.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QStringList>
#include <QWidget>

#include "platform/code_page.h"

namespace lw::gui {

namespace {

constexpr int kFormFontPixels = 12;

QString JapaneseUiFamily() {
  const QStringList families = QFontDatabase::families();
  const QString msPGothic = QString::fromUtf8("ＭＳ Ｐゴシック");
  if (families.contains(msPGothic)) return msPGothic;
  // Proportional Gothic faces first: they look closest to the form's design.
  static const char* const preferred[] = {"MS PGothic",      "Noto Sans CJK JP", "Noto Sans JP",
                                          "IPAPGothic",      "IPAexGothic",      "VL PGothic",
                                          "TakaoPGothic",    "Source Han Sans JP"};
  for (const char* name : preferred) {
    if (families.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
  }
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  if (!japanese.isEmpty()) return japanese.first();
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

bool IsValidUtf8(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString ignored = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return !decoder.hasError();
}

}  // namespace

QFont FormFont() {
  static const QFont font = [] {
    QFont f(JapaneseUiFamily());
    f.setPixelSize(kFormFontPixels);
    return f;
  }();
  return font;
}

void ApplyFormFont(QWidget* form) { form->setFont(FormFont()); }

QString FromSjis(std::string_view sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

std::string ToSjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

QString FromStored(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return FromSjis(bytes);
}

std::string ToStored(const QString& text) { return text.toStdString(); }

bool SameTextIgnoringAsciiCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

QIcon ButtonIcon(const QString& name) {
  QIcon icon;
  icon.addFile(QStringLiteral(":/pictures/%1.png").arg(name), QSize(), QIcon::Normal);
  icon.addFile(QStringLiteral(":/pictures/%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
  return icon;
}

}  // namespace lw::gui
