#include "drop/OptionsDrop.h"

#include "core/cOptionen.h"
#include "drop/DropConfirmation.h"

namespace OptionsDrop {

XmlDrop::WriteResult write(const cOptionen& o, const QString& password, const QString& number,
                           const QString& text, const QString& productName, const QString& version) {
    DropMessage message;
    message.recipientNumber = number;
    message.sender = o.Absenderkennung();
    message.text = text;
    message.productName = productName;
    message.version = version;

    XmlDrop::WriteResult result;
    result.ok = true;
    switch (DropConfirmation::variant(o.XmlPfad(), o.xmlSingleUser(), o.xmlGroupUser())) {
    case DropConfirmation::Variant::Single:
        result = XmlDrop::writeSingleDrop(o.XmlPfad(), {o.Username(), password, o.xmlUser()}, message);
        break;
    case DropConfirmation::Variant::Group:
        result = XmlDrop::writeGroupDrop(o.XmlPfad(), {o.xmlGroup(), o.xmlUser(), o.xmlSecretKey()}, message);
        break;
    default:
        break;
    }
    return result;
}

} // namespace OptionsDrop
