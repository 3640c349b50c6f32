/*
 * Fills the enum parameters for blend factors and blend operations from fixed name tables. The
 * public functions choose the tables and the default keys, and one shared template replaces the
 * entries and sets the selection. Keys come from table positions, so the order of the names is
 * part of the data.
 */
#include "Modifier/TQBlendNames.h"

#include <cstddef>

namespace {

// The key is the index plus one: "Src Alpha" at index 4 has key 5. Inserting or moving a name
// would give other names new keys.
constexpr const char* kBlendNames[] = {"Zero",
                                       "One",
                                       "Src Color",
                                       "Inv Src Color",
                                       "Src Alpha",
                                       "Inv Src Alpha",
                                       "Dst Alpha",
                                       "Inv Dst Alpha",
                                       "Dst Color",
                                       "Inv Dst Color",
                                       "Src Alpha Sat",
                                       "Both Src Alpha",
                                       "Both Inv Src Alpha",
                                       "Blend Factor",
                                       "Inv Blend Factor"};
// Spelt as saved demos and editors spell it.
constexpr const char* kBlendOpNames[] = {"Add", "Subtract", "Reverse Substract", "Minimum", "Maximum"};

// Must keep the order and length of kBlendNames, so that a key means the same factor in both: key
// 11 is "Src Alpha Sat" there and "Source alpha saturated" here.
constexpr const char* kLongBlendNames[] = {"Zero",
                                           "One",
                                           "Source Color",
                                           "Inverse Source Color",
                                           "Source Alpha",
                                           "Inverse Source Alpha",
                                           "Destination Alpha",
                                           "Inverse Destination Alpha",
                                           "Destination Color",
                                           "Inverse Destination Color",
                                           "Source alpha saturated",
                                           "Both Source Alpha",
                                           "Both Inverse Source Alpha",
                                           "Blend Factor",
                                           "Inverse Blend Factor"};
constexpr const char* kLongBlendOpNames[] = {"Add", "Subtract", "Reverse Sub", "Minimum", "Maximum"};

// N is deduced from the array, so a longer table needs no change here. The selected key has to lie
// between 1 and N, and is set last because the old entries are cleared first.
template <std::size_t N>
void Fill(Tolvark::Data::CTQEnum& target, const char* const (&names)[N], int selected)
{
    target.ClearEntries();
    for (std::size_t i = 0; i < N; ++i)
        target.AddEntry(int(i) + 1, names[i]);
    target.SetKey(selected);
}

} // namespace

void TQFillBlendEnums(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend,
                      Tolvark::Data::CTQEnum& blendOp)
{
    // Keys 5 and 6 with "Add" give ordinary alpha blending: a source alpha of 0.25 mixes a quarter
    // of the source with three quarters of the destination.
    Fill(srcBlend, kBlendNames, 5);
    Fill(destBlend, kBlendNames, 6);
    Fill(blendOp, kBlendOpNames, 1);
}

void TQFillLongBlendFactors(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend)
{
    Fill(srcBlend, kLongBlendNames, 5);
    Fill(destBlend, kLongBlendNames, 6);
}

void TQFillLongBlendEnums(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend,
                          Tolvark::Data::CTQEnum& blendOp)
{
    // Shares the factor step, so both long-name functions offer the same names and selection.
    TQFillLongBlendFactors(srcBlend, destBlend);
    Fill(blendOp, kLongBlendOpNames, 1);
}
