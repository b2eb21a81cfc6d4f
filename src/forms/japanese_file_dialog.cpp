#include "forms/japanese_file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

namespace mirut::forms {
namespace {

// The columns of the file list: name, size, type, date modified.
enum Column { kName, kSize, kType, kModified };

// The texts a Japanese desktop shows for an entry, whatever the locale the program runs in.
class JapaneseColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole || index.column() == kName) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const bool folder = files->isDir(source);
    switch (index.column()) {
      case kSize: {
        if (folder) return QString();
        const qint64 kib = (files->size(source) + 1023) / 1024;  // rounded up, as Explorer does
        return QStringLiteral("%1 KB").arg(QLocale(QLocale::Japanese, QLocale::Japan).toString(kib));
      }
      case kType: {
        if (folder) return QStringLiteral("フォルダー");
        const QString suffix = files->fileInfo(source).suffix();
        return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix.toUpper() + QStringLiteral(" ファイル");
      }
      case kModified:
        return QLocale(QLocale::Japanese, QLocale::Japan).toString(files->lastModified(source), QLocale::ShortFormat);
      default:
        return QIdentityProxyModel::data(index, role);
    }
  }
};

}  // namespace

void ShowInJapanese(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setProxyModel(new JapaneseColumns(&dialog));
  // Wide enough for the types, which are longer than the English ones the width was made for.
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const int type = list->fontMetrics().horizontalAdvance(QStringLiteral("MMMM ファイル"));
    list->header()->resizeSection(kType, std::max(list->header()->sectionSize(kType), type + 16));
  }
}

}  // namespace mirut::forms
