/*
 * Builds tokens by letting CTQMessage write itself into a capturing stream, so their size fields
 * come from the class and not from the tests.
 */
#include "protocol/TQTestStreams.h"

#include "protocol/CTQMessage.h"

namespace pallomir::test {

std::string Token(const std::string& text, int type)
{
    Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    CaptureOutput out;
    msg.WriteTo(&out);
    return out.bytes;
}

std::string ScriptToken(const std::string& text, int type)
{
    return Token(text, type) + std::string(1, '\0');
}

} // namespace pallomir::test
