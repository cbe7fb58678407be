#pragma once

// The hooks of kestrelhub-testhooks, the client the end-to-end tests drive.
// Only that program and the tests include this: the product binary carries
// none of it, not even the names.
namespace TestHooks
{

// Answers to the client's ordinary message boxes, in order: button names,
// comma-separated ("Ok,Cancel"). Never used for a trust decision.
inline constexpr char AnswersVariable[] = "KESTRELHUB_TEST_ANSWERS";

} // namespace TestHooks
