#include "app/gui/untMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QUrl>
#include <algorithm>

#include "widgets/gui_support.h"
#include "app/form_design.h"
#include "app/gui/status_memo.h"
#include "app/gui/ui_seam.h"
#include "app/gui/untProperty.h"
#include "app/gui/window_placement.h"
#include "platform/path_rules.h"
#include "posting/gui/untNewMsg.h"
#include "posting/gui/untPreView.h"
#include "platform/code_page.h"
#include "run/errors.h"

namespace lw::gui {

namespace {

using namespace main_design;
const QString kCaption = QString::fromUtf8(kMainCaption.data(), kMainCaption.size());

QPushButton* BarButton(QWidget* parent, const char* name, const char* picture, const char* caption,
                       const char* hint) {
  auto* button = new QPushButton(ButtonIcon(QString::fromLatin1(picture)), QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(QString::fromUtf8(hint));
  button->setAutoDefault(true);  // Enter presses the button that has the focus
  return button;
}

// Drops the user's input to one window: clicks, keys, shortcuts, wheel and
// drops. The dialogs a run opens are windows of their own and keep theirs.
class InputDropper : public QObject {
 public:
  explicit InputDropper(QWidget& window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_ || !IsUserInput(event->type())) return false;
    // An accepted override keeps a shortcut from firing on the key.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return true;
  }

 private:
  static bool IsUserInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }

  QWidget& window_;
};

// Clears the busy state of a run on every way out of it. While the run goes
// on, the window's own input is dropped, never held back: a click on the
// greyed-out Start button must not start a second run once this one ends.
class RunGuard {
 public:
  RunGuard(TfrmMain& form, bool& running, TStatusMemo& memo, const QList<QPushButton*>& buttons)
      : form_(form), running_(running), memo_(memo), buttons_(buttons), focus_(QApplication::focusWidget()),
        dropper_(form) {
    running_ = true;
    for (QPushButton* button : buttons_) button->setEnabled(false);
    QCoreApplication::instance()->installEventFilter(&dropper_);
  }
  ~RunGuard() {
    memo_.Flush();
    // Input that came in since the run last painted is dropped now, before
    // the buttons take clicks again.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&dropper_);
    for (QPushButton* button : buttons_) button->setEnabled(true);
    if (focus_ != nullptr && form_.isAncestorOf(focus_)) focus_->setFocus();
    form_.setWindowTitle(kCaption);
    running_ = false;
  }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

 private:
  TfrmMain& form_;
  bool& running_;
  TStatusMemo& memo_;
  QList<QPushButton*> buttons_;
  QPointer<QWidget> focus_;
  InputDropper dropper_;
};

}  // namespace

TfrmMain::TfrmMain(const MainConfig& config, QWidget* parent)
    : QWidget(parent), MainForm(config) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(kCaption);
  ApplyFormFont(this);
  resize(kInitialWidth, kInitialHeight);
  // Never so small that a button of the bar is cut off; the status list
  // keeps a few rows.
  setMinimumSize(2 * kMargin + 3 * kButtonWidth + 2 * kMargin, kMargin + kMinimumListHeight + kButtonBar);

  memStatus = new TStatusMemo(this);
  btnProperty = BarButton(this, "btnProperty", "property", "プロパティ(&P)", "様々な設定を変更します");
  btnStart = BarButton(this, "btnStart", "start", "変換開始(&S)", "変換を開始します");
  btnClose = BarButton(this, "btnClose", "close", "閉じる(&C)", "プログラムを終了します");
  setTabOrder(btnClose, btnProperty);
  setTabOrder(btnProperty, btnStart);
  btnClose->setFocus();

  connect(btnProperty, &QPushButton::clicked, this, [this] { btnPropertyClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  // The dialogs come after the main window, in this order, and live as long
  // as it does.
  frmProperty_ = new TfrmProperty(store_, *config_.seam, this);
  frmNewMsg_ = new TfrmNewMsg(this);
  frmPreView_ = new TfrmPreView(this);
  frmNewMsg_->SetPreView(frmPreView_);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // A position of its own from the start, so that the first saved
    // placement is a real one.
    frmProperty_->move(screen->availableGeometry().center() - frmProperty_->rect().center());
  }
  mainPlacement_ = new PlacementKeeper(this, QSize(kInitialWidth, kInitialHeight));
  propertyPlacement_ = new PlacementKeeper(frmProperty_, frmProperty_->size());
  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() { setAcceptDrops(true); }

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TfrmMain::FormShow() {
  if (const std::optional<std::string> failure = StartUp()) {
    // The message waits until the window is up.
    QMetaObject::invokeMethod(this, [this, text = *failure] { config_.seam->ShowError(text); }, Qt::QueuedConnection);
    return;
  }
  // The window paints before a command-line run starts.
  QMetaObject::invokeMethod(this, [this] { CommandLine(); }, Qt::QueuedConnection);
}

bool TfrmMain::btnStartClick() {
  if (running_) return false;
  RunGuard guard(*this, running_, *memStatus, {btnProperty, btnStart, btnClose});
  pace_.Start(PaintPace::Clock::now());
  const RunServices services{frmProperty_->settings(), *memStatus, prompt_, AutoSjisConv1, this};
  return RunAndReport(session_, services, *this, *config_.seam, [this] { memStatus->Flush(); });
}

void TfrmMain::btnPropertyClick() { frmProperty_->StoreOrReload(frmProperty_->exec() == QDialog::Accepted); }

void TfrmMain::btnCloseClick() { close(); }

PropertyForm& TfrmMain::properties() { return *frmProperty_; }

NewMessagePrompt& TfrmMain::newMessageDialog() { return *frmNewMsg_; }

void TfrmMain::RestorePlacement() {
  WindowPlacement mainForm = mainPlacement_->Defaults();
  WindowPlacement propertyForm = propertyPlacement_->Defaults();
  QSize screen(1024, 768);
  if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry().size();
  store_.RestorePlacement(mainForm, propertyForm, screen.width(), screen.height());
  mainPlacement_->Apply(mainForm);
  propertyPlacement_->Apply(propertyForm);
}

void TfrmMain::SavePlacement() { store_.SavePlacement(mainPlacement_->Current(), propertyPlacement_->Current()); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  setAcceptDrops(false);
  event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int barTop = height() - kButtonBar;
  memStatus->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin), std::max(0, barTop - kMargin));
  const int buttonTop = barTop + (kButtonBar - kButtonHeight) / 2;
  btnProperty->setGeometry(kMargin, buttonTop, kButtonWidth, kButtonHeight);
  btnStart->setGeometry(kMargin + (kButtonWidth + kMargin), buttonTop, kButtonWidth, kButtonHeight);
  btnClose->setGeometry(kMargin + 2 * (kButtonWidth + kMargin), buttonTop, kButtonWidth, kButtonHeight);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  // btnClose is the window's default button: Enter reaches here only when
  // no other button has taken it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !running_) {
    btnClose->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  // Something that is no local file makes the drop one of no file.
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) {
      files.clear();
      break;
    }
    files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  const InputAction action = TakeDroppedFiles(files, frmProperty_->settings(), session_);
  // The drop is finished before the run starts, so the file manager is
  // released whatever the run does.
  event->acceptProposedAction();
  if (action == InputAction::ConvertNow) {
    QMetaObject::invokeMethod(this, [this] { ConvertNowRun(); }, Qt::QueuedConnection);
  }
}

void TfrmMain::FlushStatus() { memStatus->Flush(); }

void TfrmMain::ShowCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void TfrmMain::PumpDuringRun() {
  // User input too: the run's input filter drops it here and now, where
  // holding it back would replay it once the run is over.
  QCoreApplication::processEvents();
}

}  // namespace lw::gui
