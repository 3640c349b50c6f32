#pragma once
// The parameter description lines the editor receives:
// "name;type name;value;FIXEDSET|NONFIXEDSET;range;" per parameter.
#include "Data/CTQString.h"

namespace Tolvark::DemoSys {

class CTQParam;
class CTQParamBlock;

// Appends the line of one parameter.
void DescribeParam(const CTQParam& param, Data::CTQString& out);
// Appends the lines of a block in order; a group's members follow the group's own line.
void DescribeParams(const CTQParamBlock& block, Data::CTQString& out);

} // namespace Tolvark::DemoSys
