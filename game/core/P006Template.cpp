/*
 * Supplies the table path, which ignores the language, and builds one record per row, with column
 * names equal to the field names.
 */
#include "game/core/P006Template.h"

#include "game/core/XmlTableAttributes.h"

std::string P006Template::tableFile(const std::string&)
{
    return "configXml/P006Template.xml";
}

P006Template P006Template::fromRow(const XmlTableAttributes& row)
{
    P006Template step;
    step.Key = row.convertToString("Key");
    step.Num = row.convertToInt("Num");
    step.List = row.convertToString("List");
    step.Interval = row.convertToFloat("Interval");
    step.Delay = row.convertToFloat("Delay");
    step.Pos = row.convertToInt("Pos");
    step.Dir = row.convertToInt("Dir");
    step.ActionType = row.convertToInt("ActionType");
    step.Duration = row.convertToFloat("Duration");
    step.LinearVelocity = row.convertToFloat("LinearVelocity");
    step.AngularVelocity = row.convertToFloat("AngularVelocity");
    step.RepeatCount = row.convertToInt("RepeatCount");
    // These last four come from the table like the rest, so a record's counters begin at the
    // values written in its row, not at the zeros of the struct.
    step.nIndex = row.convertToInt("nIndex");
    step.nCount = row.convertToInt("nCount");
    step.curCount = row.convertToInt("curCount");
    step.curIndex = row.convertToInt("curIndex");
    return step;
}
