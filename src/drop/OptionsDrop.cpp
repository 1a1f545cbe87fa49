/*
 * Turns the options and one message part into a drop file, choosing the single-account or
 * group-account layout by DropConfirmation::variant and passing XmlDrop's result back unchanged.
 */
#include "drop/OptionsDrop.h"

#include "core/cOptionen.h"
#include "drop/DropConfirmation.h"

namespace OptionsDrop {

bool isWriting(DropConfirmation::Variant variant) {
    return variant == DropConfirmation::Variant::Single || variant == DropConfirmation::Variant::Group;
}

XmlDrop::WriteResult write(const cOptionen& o, const QString& password, const QString& number,
                           const QString& text, const QString& productName, const QString& version) {
    DropMessage message;
    message.recipientNumber = number;
    message.sender = o.Absenderkennung();
    message.text = text;
    message.productName = productName;
    message.version = version;

    // Single wins when both account flags are set, as variant checks single first.
    const DropConfirmation::Variant variant =
        DropConfirmation::variant(o.XmlPfad(), o.xmlSingleUser(), o.xmlGroupUser());
    switch (variant) {
    case DropConfirmation::Variant::Single:
        return XmlDrop::writeSingleDrop(o.XmlPfad(), {o.Username(), password, o.xmlUser()}, message);
    case DropConfirmation::Variant::Group:
        return XmlDrop::writeGroupDrop(o.XmlPfad(), {o.xmlGroup(), o.xmlUser(), o.xmlSecretKey()}, message);
    default:
        break;
    }
    // The refused cases return ok false, an empty path and the box text as error, for example the
    // missing-folder text.
    XmlDrop::WriteResult nothing;
    nothing.error = DropConfirmation::text(variant);
    return nothing;
}

} // namespace OptionsDrop
