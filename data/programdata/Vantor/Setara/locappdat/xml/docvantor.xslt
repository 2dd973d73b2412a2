<?xml version="1.0" encoding="UTF-8"?>
<!-- The page a browser shows for a settings document: the model, then each
     group of settings with one row per setting and table: its value, its
     units and its admissible values. The record sections (events, histories,
     faults) follow, one table row per record. The program's print hands over
     the headings in the user's language and what was printed (installation,
     address, model, date and time, the program's version); a browser that
     opens the document alone shows the headings below and the model. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:param name="t-ajustes" select="'Ajustes'"/>
  <xsl:param name="t-ajuste" select="'Ajuste'"/>
  <xsl:param name="t-tabla" select="'Tabla'"/>
  <xsl:param name="t-valor" select="'Valor'"/>
  <xsl:param name="t-unidades" select="'Unidades'"/>
  <xsl:param name="t-limites" select="'Límites'"/>
  <xsl:param name="t-paso" select="'paso'"/>
  <xsl:param name="t-memoria" select="'memoria'"/>
  <xsl:param name="t-longitud-maxima" select="'Longitud máxima'"/>
  <xsl:param name="t-fecha" select="'Fecha'"/>
  <xsl:param name="t-numero" select="'Número'"/>
  <xsl:param name="t-magnitudes" select="'Magnitudes'"/>
  <xsl:param name="t-minimo-maximo" select="'Magnitudes (mínimo .. máximo)'"/>
  <xsl:param name="t-modelo" select="'Modelo'"/>
  <xsl:param name="t-instalacion" select="'Instalación'"/>
  <xsl:param name="t-direccion" select="'Dirección'"/>
  <xsl:param name="t-impreso" select="'Impreso'"/>
  <xsl:param name="t-programa" select="'Programa'"/>
  <xsl:param name="modelo" select="string(/docvantor/model)"/>
  <xsl:param name="instalacion" select="''"/>
  <xsl:param name="direccion" select="''"/>
  <xsl:param name="impreso" select="''"/>
  <xsl:param name="programa" select="''"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title>
          <xsl:choose>
            <xsl:when test="docvantor/settings/sgroup"><xsl:value-of select="$t-ajustes"/></xsl:when>
            <xsl:when test="docvantor/events/event"><xsl:value-of select="docvantor/events/nameevents"/></xsl:when>
            <xsl:when test="docvantor/historicals/historical"><xsl:value-of select="docvantor/historicals/namehistorylogs"/></xsl:when>
            <xsl:when test="docvantor/faults/fault"><xsl:value-of select="docvantor/faults/namefaults"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="$t-ajustes"/></xsl:otherwise>
          </xsl:choose>
          <xsl:text> </xsl:text>
          <xsl:value-of select="$modelo"/>
        </title>
        <style type="text/css">
          body { font-family: sans-serif; font-size: 10pt; margin: 1em; }
          div.cabecera { margin-bottom: 1em; }
          div.cabecera span { font-size: 14pt; font-weight: bold; vertical-align: middle; margin-left: 1em; }
          table.identidad { border-collapse: collapse; margin-bottom: 1em; }
          table.identidad th { text-align: left; padding: 1px 1em 1px 0; }
          table.identidad td { padding: 1px 0; }
          h2.grupo { font-size: 11pt; background: #1f4e79; color: #ffffff; padding: 3px 6px; margin: 1.2em 0 0.3em 0; }
          table.ajustes { border-collapse: collapse; width: 100%; }
          table.ajustes th { background: #dce6f1; text-align: left; }
          table.ajustes th, table.ajustes td { border: 1px solid #a0a0a0; padding: 2px 5px; vertical-align: top; }
          td.valor { word-break: break-all; }
          td.limites ul, td.valor ul { margin: 0; padding-left: 1.2em; }
          td.valor div.bloque { margin-bottom: 0.4em; word-break: normal; }
          img.estado { vertical-align: middle; margin-right: 4px; }
          table.registros { border-collapse: collapse; width: 100%; }
          table.registros th { background: #dce6f1; text-align: left; }
          table.registros th, table.registros td { border: 1px solid #a0a0a0; padding: 2px 5px; vertical-align: top; white-space: nowrap; }
          table.detalle { border-collapse: collapse; margin: 0.3em 0 0.8em 1em; }
          table.detalle th, table.detalle td { border: 1px solid #c0c0c0; padding: 1px 5px; text-align: left; }
          h3.registro { font-size: 10pt; margin: 0.8em 0 0.2em 0; }
        </style>
      </head>
      <body>
        <div class="cabecera">
          <img src="vantor.bmp" alt="Vantor"/>
          <span><xsl:value-of select="concat($t-modelo, ': ', $modelo)"/></span>
        </div>
        <xsl:if test="$instalacion != '' or $direccion != '' or $impreso != '' or $programa != ''">
          <table class="identidad">
            <xsl:call-template name="identidad"><xsl:with-param name="titulo" select="$t-instalacion"/><xsl:with-param name="texto" select="$instalacion"/></xsl:call-template>
            <xsl:call-template name="identidad"><xsl:with-param name="titulo" select="$t-direccion"/><xsl:with-param name="texto" select="$direccion"/></xsl:call-template>
            <xsl:call-template name="identidad"><xsl:with-param name="titulo" select="$t-impreso"/><xsl:with-param name="texto" select="$impreso"/></xsl:call-template>
            <xsl:call-template name="identidad"><xsl:with-param name="titulo" select="$t-programa"/><xsl:with-param name="texto" select="$programa"/></xsl:call-template>
          </table>
        </xsl:if>
        <xsl:apply-templates select="docvantor/settings/sgroup"/>
        <xsl:apply-templates select="docvantor/events[event]"/>
        <xsl:apply-templates select="docvantor/historicals[historical]"/>
        <xsl:apply-templates select="docvantor/faults[fault]"/>
      </body>
    </html>
  </xsl:template>

  <!-- One line of what was printed, when there is something to say. -->
  <xsl:template name="identidad">
    <xsl:param name="titulo"/>
    <xsl:param name="texto"/>
    <xsl:if test="$texto != ''">
      <tr><th><xsl:value-of select="$titulo"/></th><td><xsl:value-of select="$texto"/></td></tr>
    </xsl:if>
  </xsl:template>

  <!-- A group: its path from the top as a heading, the settings it holds
       directly, then its sub-groups. -->
  <xsl:template match="sgroup">
    <xsl:if test="setting">
      <h2 class="grupo">
        <xsl:for-each select="ancestor-or-self::sgroup">
          <xsl:if test="position() &gt; 1"> / </xsl:if>
          <xsl:call-template name="nombre"/>
        </xsl:for-each>
      </h2>
      <table class="ajustes">
        <tr>
          <th>
            <xsl:choose>
              <xsl:when test="namesettings"><xsl:value-of select="namesettings"/></xsl:when>
              <xsl:otherwise><xsl:value-of select="$t-ajuste"/></xsl:otherwise>
            </xsl:choose>
          </th>
          <th><xsl:value-of select="$t-tabla"/></th>
          <th><xsl:value-of select="$t-valor"/></th>
          <th><xsl:value-of select="$t-unidades"/></th>
          <th><xsl:value-of select="$t-limites"/></th>
        </tr>
        <xsl:apply-templates select="setting"/>
      </table>
    </xsl:if>
    <xsl:apply-templates select="sgroup"/>
  </xsl:template>

  <xsl:template name="nombre">
    <xsl:choose>
      <xsl:when test="normalize-space(name) != ''"><xsl:value-of select="name"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="@id"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- One row per table; the setting's name and limits span them. -->
  <xsl:template match="setting">
    <xsl:variable name="filas" select="count(stable)"/>
    <xsl:choose>
      <xsl:when test="stable">
        <xsl:for-each select="stable">
          <tr class="ajuste">
            <xsl:if test="position() = 1">
              <td class="nombre" rowspan="{$filas}">
                <xsl:for-each select=".."><xsl:call-template name="nombre"/></xsl:for-each>
              </td>
            </xsl:if>
            <td class="tabla"><xsl:call-template name="nombre-tabla"/></td>
            <xsl:apply-templates select="value"/>
            <xsl:if test="position() = 1">
              <td class="limites" rowspan="{$filas}"><xsl:apply-templates select="../enum | ../lims | ../maxlen"/></td>
            </xsl:if>
          </tr>
        </xsl:for-each>
      </xsl:when>
      <xsl:otherwise>
        <tr class="ajuste">
          <td class="nombre"><xsl:call-template name="nombre"/></td>
          <td class="tabla"></td>
          <xsl:apply-templates select="value"/>
          <td class="limites"><xsl:apply-templates select="enum | lims | maxlen"/></td>
        </tr>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The group names its tables from 1; a table index counts from 0. -->
  <xsl:template name="nombre-tabla">
    <xsl:variable name="numero" select="@id + 1"/>
    <xsl:variable name="texto" select="../../*[name() = concat('table', $numero)]"/>
    <xsl:choose>
      <xsl:when test="normalize-space($texto) != ''"><xsl:value-of select="$texto"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$numero"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The value and units cells. -->
  <xsl:template match="value">
    <td class="valor">
      <xsl:choose>
        <xsl:when test="@type = 'BOOL' or @type = 'BIT'">
          <xsl:choose>
            <xsl:when test="normalize-space(.) = '0'"><img class="estado" src="apagado.bmp" alt="0"/></xsl:when>
            <xsl:otherwise><img class="estado" src="encendido.bmp" alt="1"/></xsl:otherwise>
          </xsl:choose>
          <xsl:call-template name="texto-valor"/>
        </xsl:when>
        <xsl:when test="time24">
          <xsl:value-of select="concat(time24/hour, ':', time24/minute, ':', time24/second)"/>
        </xsl:when>
        <xsl:when test="lblock">
          <xsl:apply-templates select="lblock"/>
        </xsl:when>
        <xsl:when test="o_value | l_value">
          <xsl:if test="@tvalue"><xsl:value-of select="@tvalue"/></xsl:if>
          <ul><xsl:apply-templates select="o_value | l_value"/></ul>
        </xsl:when>
        <xsl:otherwise><xsl:call-template name="texto-valor"/></xsl:otherwise>
      </xsl:choose>
    </td>
    <td class="unidades"><xsl:value-of select="@tunits"/></td>
  </xsl:template>

  <!-- The display text when there is one, else the value as stored. -->
  <xsl:template name="texto-valor">
    <xsl:choose>
      <xsl:when test="@tvalue"><xsl:value-of select="@tvalue"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A programmed output or LED: its signals, operation and time or memory. -->
  <xsl:template match="o_value | l_value">
    <li>
      <xsl:value-of select="@id"/>
      <xsl:text>: </xsl:text>
      <xsl:if test="or_value">
        <xsl:text>OR(</xsl:text>
        <xsl:apply-templates select="or_value"/>
        <xsl:text>) </xsl:text>
      </xsl:if>
      <xsl:if test="and_value">
        <xsl:text>AND(</xsl:text>
        <xsl:apply-templates select="and_value"/>
        <xsl:text>) </xsl:text>
      </xsl:if>
      <xsl:value-of select="operation"/>
      <xsl:if test="time_">
        <xsl:value-of select="concat(', t = ', time_)"/>
      </xsl:if>
      <xsl:if test="memorize">
        <xsl:text>, </xsl:text>
        <xsl:choose>
          <xsl:when test="memorize/@tvalue"><xsl:value-of select="memorize/@tvalue"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$t-memoria"/></xsl:otherwise>
        </xsl:choose>
        <xsl:value-of select="concat(' = ', memorize)"/>
      </xsl:if>
    </li>
  </xsl:template>

  <!-- A logic setting's block as the print spells it out from its bytes:
       its label, the OR terms, then for an equation the AND terms and the
       gate that joins them with what follows it. -->
  <xsl:template match="lblock">
    <div class="bloque">
      <b><xsl:value-of select="@label"/></b>
      <ul>
        <li>
          <xsl:text>OR: </xsl:text>
          <xsl:apply-templates select="or_term"/>
        </li>
        <xsl:if test="@gate">
          <li>
            <xsl:text>AND: </xsl:text>
            <xsl:apply-templates select="and_term"/>
          </li>
          <li>
            <xsl:value-of select="@gate"/>
            <xsl:if test="@after"><xsl:value-of select="concat(' &#8212; ', @after)"/></xsl:if>
          </li>
        </xsl:if>
      </ul>
    </div>
  </xsl:template>

  <xsl:template match="or_term | and_term">
    <xsl:if test="position() &gt; 1">, </xsl:if>
    <xsl:if test="@negated = '1'">NOT </xsl:if>
    <xsl:value-of select="."/>
  </xsl:template>

  <xsl:template match="or_value | and_value">
    <xsl:if test="position() &gt; 1">, </xsl:if>
    <xsl:choose>
      <xsl:when test="@tvalue"><xsl:value-of select="@tvalue"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Admissible values: the options, minimum, maximum and step, or the
       longest text. -->
  <xsl:template match="enum">
    <ul>
      <xsl:for-each select="eval">
        <li><xsl:value-of select="concat(., ' = ', @id)"/></li>
      </xsl:for-each>
    </ul>
  </xsl:template>

  <xsl:template match="maxlen">
    <xsl:value-of select="concat($t-longitud-maxima, ': ', .)"/>
  </xsl:template>

  <xsl:template match="lims">
    <xsl:value-of select="concat(min, ' .. ', max, ' (', $t-paso, ' ', step, ')')"/>
  </xsl:template>

  <!-- ==== Records ==== -->

  <!-- A record date as people read it. -->
  <xsl:template name="fecha">
    <xsl:param name="t"/>
    <xsl:choose>
      <xsl:when test="normalize-space($t/datatext) != ''"><xsl:value-of select="$t/datatext"/></xsl:when>
      <xsl:when test="$t">
        <xsl:value-of select="concat($t/day, '/', $t/month, '/', $t/year, ' ', $t/hour, ':', $t/minute, ':', $t/second, '.', $t/msecond)"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- Events: one row each with its date, its text and number, and its
       magnitudes side by side. -->
  <xsl:template match="events">
    <h2 class="grupo"><xsl:value-of select="nameevents"/></h2>
    <table class="registros">
      <tr>
        <th><xsl:value-of select="$t-fecha"/></th>
        <th><xsl:value-of select="event[1]/txtevent"/></th>
        <th><xsl:value-of select="$t-numero"/></th>
        <th><xsl:value-of select="$t-magnitudes"/></th>
      </tr>
      <xsl:for-each select="event">
        <tr class="registro">
          <td class="fecha"><xsl:call-template name="fecha"><xsl:with-param name="t" select="time"/></xsl:call-template></td>
          <td class="nombre"><xsl:value-of select="name"/></td>
          <td class="numero"><xsl:value-of select="eventid"/></td>
          <td class="magnitudes">
            <xsl:for-each select="magnitude">
              <xsl:if test="position() &gt; 1">; </xsl:if>
              <xsl:value-of select="name"/>
              <xsl:text> = </xsl:text>
              <xsl:for-each select="value"><xsl:call-template name="texto-valor"/></xsl:for-each>
              <xsl:if test="normalize-space(value/@tunits) != ''">
                <xsl:value-of select="concat(' ', value/@tunits)"/>
              </xsl:if>
            </xsl:for-each>
          </td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <!-- Measurement histories: one row each with its date and, per group of
       magnitudes, their names with the minimum and the maximum. -->
  <xsl:template match="historicals">
    <h2 class="grupo"><xsl:value-of select="namehistorylogs"/></h2>
    <table class="registros">
      <tr>
        <th><xsl:value-of select="$t-fecha"/></th>
        <th><xsl:value-of select="$t-minimo-maximo"/></th>
      </tr>
      <xsl:for-each select="historical">
        <tr class="registro">
          <td class="fecha"><xsl:call-template name="fecha"><xsl:with-param name="t" select="time"/></xsl:call-template></td>
          <td class="magnitudes">
            <xsl:for-each select="hmagnitudesgrp">
              <xsl:if test="position() &gt; 1">; </xsl:if>
              <xsl:for-each select="name">
                <xsl:if test="position() &gt; 1">/</xsl:if>
                <xsl:value-of select="."/>
              </xsl:for-each>
              <xsl:if test="not(name)"><xsl:value-of select="magnitudeid[1]"/></xsl:if>
              <xsl:value-of select="concat(': ', minvalue/value, ' .. ', maxvalue/value)"/>
            </xsl:for-each>
          </td>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <!-- Faults: a row each with the three dates and the fault and trip types,
       then each fault's units and magnitudes, numbered in the same order. -->
  <xsl:template match="faults">
    <h2 class="grupo"><xsl:value-of select="namefaults"/></h2>
    <xsl:variable name="primera" select="fault[1]"/>
    <table class="registros">
      <tr>
        <th><xsl:value-of select="$primera/txtstarttime"/></th>
        <th><xsl:value-of select="$primera/txttriggertime"/></th>
        <th><xsl:value-of select="$primera/txtendtime"/></th>
        <th><xsl:value-of select="$primera/txttypefault"/></th>
        <th><xsl:value-of select="$primera/txttypetrigger"/></th>
      </tr>
      <xsl:for-each select="fault">
        <tr class="registro">
          <td class="fecha"><xsl:call-template name="fecha"><xsl:with-param name="t" select="start_time/time"/></xsl:call-template></td>
          <td class="fecha"><xsl:call-template name="fecha"><xsl:with-param name="t" select="trigger_time/time"/></xsl:call-template></td>
          <td class="fecha"><xsl:call-template name="fecha"><xsl:with-param name="t" select="end_time/time"/></xsl:call-template></td>
          <td><xsl:value-of select="tipo_falta/texto"/></td>
          <td><xsl:value-of select="tipo_disparo/texto"/></td>
        </tr>
      </xsl:for-each>
    </table>
    <xsl:apply-templates select="fault[senial_AD | senial_GEN | magnitud_PFF | magnitud_GEN]"/>
  </xsl:template>

  <xsl:template match="fault">
    <h3 class="registro">
      <xsl:value-of select="concat(position(), '. ', txttypefault, ': ', tipo_falta/texto)"/>
    </h3>
    <xsl:if test="senial_AD">
      <table class="detalle">
        <tr><th colspan="4"><xsl:value-of select="txtunitspickuptrip"/></th></tr>
        <tr>
          <th><xsl:value-of select="txtunitspickup"/></th><th><xsl:value-of select="txtstatuspickup"/></th>
          <th><xsl:value-of select="txtunitstrip"/></th><th><xsl:value-of select="txtstatustrip"/></th>
        </tr>
        <xsl:for-each select="senial_AD">
          <tr>
            <td><xsl:value-of select="senial_arranque/texto"/></td><td><xsl:value-of select="senial_arranque/valor_senial"/></td>
            <td><xsl:value-of select="senial_disparo/texto"/></td><td><xsl:value-of select="senial_disparo/valor_senial"/></td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>
    <xsl:if test="senial_GEN">
      <table class="detalle">
        <tr><th colspan="2"><xsl:value-of select="txtgeneralunits"/></th></tr>
        <tr><th><xsl:value-of select="txtunits"/></th><th><xsl:value-of select="txtstatus"/></th></tr>
        <xsl:for-each select="senial_GEN">
          <tr><td><xsl:value-of select="texto"/></td><td><xsl:value-of select="valor_senial"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
    <xsl:if test="magnitud_PFF">
      <table class="detalle">
        <tr><th colspan="3"><xsl:value-of select="txtmagsprefaultfault"/></th></tr>
        <tr>
          <th><xsl:value-of select="txtmags"/></th><th><xsl:value-of select="txtprefaultvalue"/></th>
          <th><xsl:value-of select="txtfaultvalue"/></th>
        </tr>
        <xsl:for-each select="magnitud_PFF">
          <tr>
            <td><xsl:value-of select="texto"/></td>
            <td><xsl:value-of select="concat(texto_valor_PF, ' ', unidades)"/></td>
            <td><xsl:value-of select="concat(texto_valor_F, ' ', unidades)"/></td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>
    <xsl:if test="magnitud_GEN">
      <table class="detalle">
        <tr><th colspan="2"><xsl:value-of select="txtgeneralmags"/></th></tr>
        <tr><th><xsl:value-of select="txtmags"/></th><th><xsl:value-of select="txtvalue"/></th></tr>
        <xsl:for-each select="magnitud_GEN">
          <tr><td><xsl:value-of select="texto"/></td><td><xsl:value-of select="concat(texto_valor_GEN, ' ', unidades)"/></td></tr>
        </xsl:for-each>
      </table>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
