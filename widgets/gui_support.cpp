#include "widgets/gui_support.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStringDecoder>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/code_page.h"

namespace lw::gui {

namespace {

constexpr int kFormFontPixels = 12;

// The first installed family of the preferred ones. A family is looked up by
// any of its names: the font database lists families by the name in the
// user's language ("IPA Pゴシック" under a Japanese locale, "IPAPGothic"
// elsewhere), and hasFamily knows the others as aliases, so the choice is
// the same whatever the locale.
QString JapaneseUiFamily() {
  // The form's own face first, then proportional Gothic faces, closest in
  // metrics to it first (the IPA faces share its widths), then the others
  // Debian ships.
  static const char* const preferred[] = {
      "ＭＳ Ｐゴシック", "MS PGothic",       "IPAPGothic",   "IPAexGothic",        "VL PGothic",
      "TakaoPGothic",     "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP", "IPAGothic",
      "Droid Sans Fallback"};
  for (const char* name : preferred) {
    const QString family = QString::fromUtf8(name);
    if (QFontDatabase::hasFamily(family)) return family;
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

void ShowTextFromStart(QLineEdit* edit) {
  // The user's own typing (textEdited comes just before textChanged) keeps
  // its cursor; a text set from outside starts at its start.
  auto typed = std::make_shared<bool>(false);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [typed] { *typed = true; });
  auto show = [edit, typed](const QString& text) {
    if (!*typed) edit->setCursorPosition(0);
    *typed = false;
    edit->setToolTip(text);
  };
  QObject::connect(edit, &QLineEdit::textChanged, edit, show);
  show(edit->text());
}

QString FromSjis(std::string_view sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }

std::string ToSjis(const QString& text) { return Utf8ToSjis(text.toStdString()); }

QString FromStored(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return FromSjis(bytes);
}

std::string ToStored(const QString& text) { return text.toStdString(); }

QIcon ButtonIcon(const QString& name) {
  QIcon icon;
  icon.addFile(QStringLiteral(":/pictures/%1.png").arg(name), QSize(), QIcon::Normal);
  icon.addFile(QStringLiteral(":/pictures/%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
  return icon;
}

}  // namespace lw::gui
