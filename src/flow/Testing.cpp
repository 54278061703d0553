// Testing: overwrites the stored balance; never adds to it.
#include "flow/Testing.h"

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"

void Testing::Visit(engine::FieldVisitor& v) { v("testing", testing)("testCash", testCash); }

void Testing::Awake() {
    if (!testing) return;
    Keldrin::Tools::GlobalPrefs::SetTotalCash(testCash);
    testing = false;
}
