#pragma once
// Another PC's editor saving the document a test's editor has open: the document held at the
// version that editor read, its write, and the version moved on, in one transaction, as every
// editor's write runs (data/dochold.h).
#include "data/connection.h"
#include "data/dochold.h"

#include <functional>
#include <stdexcept>

namespace mx::test {

inline void saveOnOtherPC(Connection &other, const QString &headerTable, const QString &docNo,
                          const std::function<void()> &write) {
    Transaction t(other);
    if (holdDocument(other, headerTable, docNo, documentVersion(other, headerTable, docNo)) != DocumentFate::AsRead)
        throw std::runtime_error("the other PC could not hold the document");
    write();
    moveDocumentOn(other, headerTable, docNo);
    t.commit();
}

} // namespace mx::test
