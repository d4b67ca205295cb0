"""The one query about shipped objects that a client sends, answered from the fixture:

    SELECT SCHEMA_NAME(schema_id) AS owner, name FROM sys.procedures WHERE is_ms_shipped = 1

A fixture procedure with "msShipped": true is marked as shipped by Microsoft, as the diagram
procedures (sp_creatediagram, sp_alterdiagram, sp_dropdiagram, sp_helpdiagramdefinition,
sp_helpdiagrams, sp_renamediagram, sp_upgraddiagrams) are once the management tools add them to
dbo. sys.procedures lists the database's own procedures only: those of the sys schema live in
the resource database and are not among its rows.
"""

import re
from dataclasses import dataclass

import tds_protocol as tds

QUERY = re.compile(r"select\s+schema_name\s*\(\s*schema_id\s*\)\s+as\s+owner\s*,\s*name\s+from\s+sys\s*\.\s*"
                   r"procedures\s+where\s+is_ms_shipped\s*=\s*1", re.I | re.S)

# SCHEMA_NAME() gives a nullable sysname; sys.procedures.name is a sysname that is never NULL.
COLUMNS = [tds.Column("owner", tds.NVARCHAR, 256), tds.Column("name", tds.NVARCHAR, 256, nullable=False)]


@dataclass
class ShippedQuery:
    pass


def parse(statement):
    return ShippedQuery() if QUERY.fullmatch(statement) else None


def rows(database):
    return [tds.row(COLUMNS, [p.owner, p.name]) for p in database.procedures
            if p.shipped and p.owner.lower() != "sys"]


def answer_head():
    return tds.col_metadata(COLUMNS)


def answer_tail(count):
    return tds.done(tds.DONE_FINAL | tds.DONE_COUNT, tds.CMD_SELECT, count)
