// The help viewer on the desktop, with its find field.
#include "platform/qt/help_viewer.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace platform {

namespace {

// The find field's background while its words are not found.
const char* const NotFoundStyle = "QLineEdit { background-color: #ffcccc; color: black; }";

// Enter and Shift+Enter in the find field: the next and the previous match.
// Taken here, before the field and the window see them, so that Enter does
// not press a button of the window.
class FindFieldKeys final : public QObject {
 public:
  FindFieldKeys(QObject* parent, std::function<void(bool)> find) : QObject(parent), find_(std::move(find)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        find_((key->modifiers() & Qt::ShiftModifier) == 0);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(bool)> find_;
};

// The text view, the find bar and what finding needs of them.
struct Finder {
  QTextBrowser* View = nullptr;
  QWidget* Bar = nullptr;
  QLineEdit* Field = nullptr;
  QLabel* Status = nullptr;

  // Whether the selection (the match shown) is in the part of the text on
  // the screen.
  bool SelectionShown() const {
    const QTextCursor c = View->textCursor();
    return c.hasSelection() && View->viewport()->rect().intersects(View->cursorRect(c));
  }

  void Say(const QString& what, bool notFound) {
    Status->setText(what);
    Field->setStyleSheet(notFound ? QString::fromLatin1(NotFoundStyle) : QString());
  }

  // The words of the field, forward or backward: on from the match shown
  // when it is on the screen, else from the first character on the screen;
  // `growing`: from the start of the match shown, so that the same match
  // grows as letters are typed. Round the ends when the rest of the text has
  // none.
  void Find(bool forward, bool growing) {
    const QString words = Field->text();
    QTextCursor from = View->textCursor();
    if (words.isEmpty()) {
      from.clearSelection();
      View->setTextCursor(from);
      Say(QString(), false);
      return;
    }
    if (!SelectionShown()) {
      from = View->cursorForPosition(QPoint(0, 0));
    } else if (growing) {
      from.setPosition(from.selectionStart());
    }
    QTextDocument* document = View->document();
    const QTextDocument::FindFlags flags = forward ? QTextDocument::FindFlags() : QTextDocument::FindBackward;
    QTextCursor found = document->find(words, from, flags);
    bool wrapped = false;
    if (found.isNull()) {
      QTextCursor edge(document);
      if (!forward) edge.movePosition(QTextCursor::End);
      found = document->find(words, edge, flags);
      wrapped = !found.isNull();
    }
    if (found.isNull()) {
      from.clearSelection();
      View->setTextCursor(from);
      Say(QStringLiteral("Not found"), true);
      return;
    }
    // A match off the screen is brought to the top of it, where a section's
    // title is read with its text below.
    const QRect at = View->cursorRect(found);
    if (!View->viewport()->rect().contains(at)) {
      QScrollBar* scroll = View->verticalScrollBar();
      scroll->setValue(scroll->value() + at.top());
    }
    View->setTextCursor(found);
    View->ensureCursorVisible();
    Say(wrapped ? (forward ? QStringLiteral("Went on from the top") : QStringLiteral("Went on from the bottom"))
                : QString(),
        false);
  }

  void Open() {
    Bar->show();
    Field->setFocus(Qt::ShortcutFocusReason);
    Field->selectAll();
  }

  void Close() {
    Bar->hide();
    Say(QString(), false);
    View->setFocus(Qt::OtherFocusReason);
  }
};

}  // namespace

std::unique_ptr<QDialog> MakeHelpViewer(const QString& text) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setWindowTitle(QStringLiteral("Selvara Help"));
  auto* layout = new QVBoxLayout(dialog.get());
  auto* view = new QTextBrowser(dialog.get());
  // The help file is laid out in columns of a fixed-width font, 80 wide.
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setLineWrapMode(QTextEdit::NoWrap);
  view->setPlainText(text);
  // The match is lit as brightly while the find field has the keyboard.
  QPalette palette = view->palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  view->setPalette(palette);
  layout->addWidget(view);

  auto finder = std::make_shared<Finder>();
  finder->View = view;
  finder->Bar = new QWidget(dialog.get());
  auto* bar = new QHBoxLayout(finder->Bar);
  bar->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("&Find:"), finder->Bar);
  finder->Field = new QLineEdit(finder->Bar);
  label->setBuddy(finder->Field);
  auto* previous = new QPushButton(QStringLiteral("&Previous"), finder->Bar);
  auto* next = new QPushButton(QStringLiteral("&Next"), finder->Bar);
  for (QPushButton* button : {previous, next}) button->setAutoDefault(false);
  finder->Status = new QLabel(finder->Bar);
  auto* close = new QToolButton(finder->Bar);
  close->setIcon(dialog->style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, close));
  close->setToolTip(QStringLiteral("Close the find bar (Esc)"));
  bar->addWidget(label);
  bar->addWidget(finder->Field, 1);
  bar->addWidget(previous);
  bar->addWidget(next);
  bar->addWidget(finder->Status, 1);
  bar->addWidget(close);
  finder->Bar->hide();
  layout->addWidget(finder->Bar);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  layout->addWidget(buttons);

  QDialog* window = dialog.get();
  finder->Field->installEventFilter(
      new FindFieldKeys(window, [finder](bool forward) { finder->Find(forward, false); }));
  QObject::connect(finder->Field, &QLineEdit::textEdited, window, [finder] { finder->Find(true, true); });
  QObject::connect(next, &QPushButton::clicked, window, [finder] { finder->Find(true, false); });
  QObject::connect(previous, &QPushButton::clicked, window, [finder] { finder->Find(false, false); });
  QObject::connect(close, &QToolButton::clicked, window, [finder] { finder->Close(); });
  auto shortcut = [window](const QKeySequence& keys, std::function<void()> action) {
    QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, std::move(action));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [finder] { finder->Open(); });
  // F3 with the field closed opens it, and goes on with its words if it has
  // some.
  for (const bool forward : {true, false}) {
    shortcut(QKeySequence(forward ? Qt::Key_F3 : (Qt::SHIFT | Qt::Key_F3)), [finder, forward] {
      if (finder->Bar->isHidden()) finder->Open();
      finder->Find(forward, false);
    });
  }
  // Escape closes the field first, then the window.
  shortcut(QKeySequence(Qt::Key_Escape), [finder, window] {
    if (finder->Bar->isVisible())
      finder->Close();
    else
      window->reject();
  });

  const QFontMetrics metrics(view->font());
  const QSize screen = QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->availableSize()
                                                                   : QSize(1024, 768);
  dialog->resize(std::min(metrics.horizontalAdvance(QLatin1Char('M')) * 84 + 60, screen.width() * 9 / 10),
                 std::min(metrics.lineSpacing() * 32 + 80, screen.height() * 8 / 10));
  return dialog;
}

}  // namespace platform
