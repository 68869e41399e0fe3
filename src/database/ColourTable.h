#pragma once
// The pigeon colours: a stored colour is one character whose code selects an entry
// (abbreviation and name); ColourOrder gives the order the colour box offers them in.
#include <QString>
#include <array>
#include <optional>

namespace tarvel {

class PigeonColourTable {
  public:
    static constexpr int kEntries = 97;  // codes 0..96
    static constexpr int kOrderSlots = 97;

    PigeonColourTable() { BuildColourTable(); }
    void BuildColourTable();

    // nullopt for a code outside 0..96: callers report it as an error.
    std::optional<QString> abbreviation(int code) const;
    std::optional<QString> name(int code) const;
    // nullopt for a position outside 0..lastPosition.
    std::optional<QString> nameAt(int position) const;
    std::optional<int> codeAt(int position) const;
    // The first used position holding code; -1 when none.
    int positionOf(int code) const;
    // The code of a stored colour: its first character ("NONE" is 78); -1 when empty.
    static int codeOf(const QString& stored);

    std::array<char16_t, kOrderSlots> ColourOrder{};
    int lastPosition = -1;

  private:
    struct Entry {
        QString abbreviation;
        QString name;
    };
    std::array<Entry, kEntries> entries_;
};

}  // namespace tarvel
