// The settings that seed a new QRV document, kept by the host, and the
// description of one image that the new-file dialog asks for.
#pragma once

namespace qorv {

struct QrvImageSpec {
    int width = 0;
    int height = 0;
    bool gray = false;
    bool alpha = false;
};

// DefWid, DefHt, DefGray and DefAlpha, or their built-in values.
QrvImageSpec ReadQrvDefaults();
void WriteQrvDefaults(const QrvImageSpec& defaults);

}  // namespace qorv
