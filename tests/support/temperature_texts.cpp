/*
 * Decides by characters alone whether a text is a short temperature, and builds lists of texts by
 * nested counting or by growing shorter texts one letter at a time.
 */
#include "temperature_texts.h"

bool temperature_text_is_common_form(const std::string &text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i += 1, digits += 1;
    // The length test comes before text[i] and text[i + 1] are read, which keeps both in range.
    return digits >= 1 && digits <= 2 && i + 2 == text.size() && text[i] == '.' && text[i + 1] >= '0' &&
           text[i + 1] <= '9';
}

std::vector<std::string> temperature_common_form_texts() {
    std::vector<std::string> texts;
    for (int negative = 0; negative < 2; negative += 1) {
        // A tens of -1 leaves that digit out, so 5.0 and 05.0 both appear: 2 * 11 * 10 * 10 =
        // 2,200 texts.
        for (int tens = -1; tens < 10; tens += 1) {
            for (int units = 0; units < 10; units += 1) {
                for (int tenths = 0; tenths < 10; tenths += 1) {
                    std::string text = negative ? "-" : "";
                    if (tens >= 0) text += (char)('0' + tens);
                    text += (char)('0' + units);
                    text += '.';
                    text += (char)('0' + tenths);
                    texts.push_back(text);
                }
            }
        }
    }
    return texts;
}

std::vector<std::string> temperature_texts_over(const std::string &alphabet, unsigned max_length) {
    std::vector<std::string> texts = {""};
    // The list grows while it is walked, so it is indexed: "ab" up to length 2 gives 1 + 2 + 4 = 7
    // texts.
    for (size_t from = 0; from < texts.size(); from += 1) {
        if (texts[from].size() == max_length) continue;
        for (char letter : alphabet) texts.push_back(texts[from] + letter);
    }
    return texts;
}
