#pragma once
// A saved position of a table cursor: the row's identity, which stays valid while the row
// exists, whatever is inserted or deleted around it.
#include <QtGlobal>

struct Bookmark {
    qint64 rowId = 0;

    bool isValid() const { return rowId > 0; }
    bool operator==(const Bookmark &o) const { return rowId == o.rowId; }
    bool operator!=(const Bookmark &o) const { return rowId != o.rowId; }
};
