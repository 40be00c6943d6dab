// A media archive the reader tests share: three entries, one of them empty, two in a folder.
#pragma once

#include "tests/support/ArchiveBuilders.h"

inline testing_support::ArchiveBuilder ArchiveThreeFiles() {
    using testing_support::Utf16;
    return testing_support::ArchiveBuilder()
        .Kind('3')
        .HeaderId("QZW7ABCD")
        .Region("US")
        .Name(1, Utf16("Glossy"))
        .Add("7A01.med", "MEDBYTES", 1700000001, 1700000002)
        .Add("profiles/a.icc", "")
        .Add("profiles/b.icc", "second profile");
}
