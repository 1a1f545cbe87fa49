#pragma once

#include <QString>

// The account of a single-account drop file.
struct DropSingleAccount {
    QString login;    // Username
    QString password; // of this send
    QString user;     // xmlUser
};

// The account of a group-account drop file; the secret key only enters the digest.
struct DropGroupAccount {
    QString group;     // xmlGroup
    QString user;      // xmlUser
    QString secretKey; // xmlSecretKey
};

// One message part as the send path has it.
struct DropMessage {
    QString recipientNumber; // international form beginning "00"; written with "+"
    QString sender;          // Absenderkennung as stored
    QString text;
    QString productName;
    QString version; // major.minor.revision
};
