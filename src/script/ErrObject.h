#pragma once

#include "script/Variant.h"

namespace script {

// The Err object: Number (its default), Description, Source, HelpFile,
// HelpContext, Clear and Raise, over the interpreter's error state.
class ErrObject final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Object"); }
    Variant invoke(Interpreter& in, const QString& lowerName, std::vector<Variant>& args) override;
    void assign(Interpreter& in, const QString& lowerName, const Variant& value) override;
    Variant defaultValue(Interpreter& in) override;
};

} // namespace script
